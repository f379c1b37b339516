#include "ks_server/central_server_operations.h"

#include "ks_server/central_server_stand_in.h"
#include "utils/json.h"

#include <QDateTime>
#include <QRegularExpression>

namespace vm::test {
namespace ksstandin {

// Where a sent body's members land in the list's positional record. Each
// entry is "<position>=<body key>[:<form>]" or "<position>=#<JSON constant>":
//   :d   "dd.MM.yyyy" becomes "yyyy-MM-dd"
//   :t   "dd.MM.yyyy HH:mm:ss" becomes "yyyy-MM-ddTHH:mm:ss"
//   :s   a number becomes its decimal text
//   :o   an order status 1 (or none, as a create sends) is 1, anything else 0
//   #now      the current time as ISO text, at every send (a change time)
//   #created  the current time when the document is created, kept after
//   #<other>  what a new document starts with (its posting flag, say); an
//             update keeps what the document has
// An update changes the members its body carries and keeps the others: what
// the posting, the links to driver registries and the server's numbering
// put there. A member no send ever told the server (a document's GUID, its
// lock date) is left out of the record, as the server has nothing of it.
// A kind the server numbers itself when it creates one: the program sends no
// number, and learns the one given with the next download of the list.
struct ServerNumbering {
    int docType;            // the kind's document type when the site has no kind of that name
    const char *unitName;   // the site's "get_docs" kind whose type and prefix it takes
    const char *typeAt;
    const char *prefixAt;
    const char *numberAt;
    const char *prefix = "";   // the prefix when the site has no kind of that name
};

// Harvest registries: numbered in a series of their own (not the driver
// registries' "Реестр приемки зерна весовщиком"), in the list record's "_3",
// "_4", "_5".
constexpr ServerNumbering kHreestrNumbering{5, "Реестр прихода урожая", "_3", "_4", "_5"};
// Shipment orders made at a point: numbered in the series of the site's
// orders ("РО", of the shipments' type, as the demo site's order is), in
// the record's "_1", "_2", "_3".
constexpr ServerNumbering kOutcomeTaskNumbering{13, "Распоряжение на отгрузку", "_1", "_2", "_3", "РО"};

struct SendKind {
    const char *update;
    const char *create;
    const char *list;
    const char *idKey;
    const char *updateAnswer;   // "id" or "ids"
    const char *mapping;
    const ServerNumbering *numbering = nullptr;
};

const SendKind kKinds[] = {
    {"update_outcome", "create_outcome", "get_outcome_list", "outcome_id", "id",
     "0=outcome_id 1=transport 2=trailer 3=driver 4=task_id 5=parent_id 7=doc_type 8=doc_date:d 9=doc_pref "
     "10=doc_num 11=agn_from 12=cargp_from 13=jurperson_from 14=zsk_from 15=zsk_to 16=agn_to 17=cargp_to "
     "18=st_from 19=st_place 20=stoper 21=material 22=dicmount 23=#0 24=brutto 25=brutto_date:t 26=tara "
     "27=tara_date:t 28=tara_jrn 29=netto 30=work_shift 32=party 33=party_fond 34=party_agn 36=faceacc "
     "37=sdecnumb 40=wt_user 42=overload_id 43=ttn_numb 44=mobile_status 45=payer_id 46=#\"\" 47=#now "
     "48=stock_fac 49=prod_order 51=brutto_input_type 52=tara_input_type 53=material_is_gost "
     "54=sign_input_type_transport 55=sign_input_type_trailer 56=sign_input_type_driver 57=weight_comment "
     "58=ch_user_weight_comment 59=is_overloaded"},
    {"update_outcome_task", "create_outcome_task", "get_outcome_task_list_v2", "id", "ids",
     "0=id 4=material 5=party_fond 6=party_agn 7=zsk_from 8=agn_to 9=zsk_to 10=facc 11=task_date:d 13=status:o "
     "15=cargp_to 16=cargp_from 17=sdecnumb 19=prod_order 20=payer_id 21=#created 22=#now", &kOutcomeTaskNumbering},
    {"update_inmove_reestr", "create_inmove_reestr", "get_ireestr_list_v2", "reestr_id", "ids",
     "0=reestr_id 1=zsk 2=work_shift 3=doc_date:d 4=weight_user 5=mobile_status 6=#created 7=#now"},
    {"update_hreestr", "create_hreestr", "get_hreestr_list_v2", "id", "ids",
     "0=id 1=zsk_id 2=wshift 6=whift_date:d 7=user_id 9=stoper 10=mobile_status 12=#created 13=#now", &kHreestrNumbering},
    {"update_hreestr_reis", "create_hreestr_reis", "get_harv_party_list", "reis_id", "ids",
     "0=reis_id 1=pid 3=transport 4=trailer 5=driver 6=brutto 7=brutto_date:t 8=tara 9=tara_date:t 10=netto "
     "11=material 12=dicmount 13=agn 14=fond 15=storage 16=#0 19=sign_night 22=#created 23=#now 25=mobile_status "
     "26=taraw_id 27=harv_lot 28=prod_order 30=wp_id 31=brutto_input_type 32=tara_input_type 33=switch_to_box "
     "34=sign_input_type_transport 35=sign_input_type_trailer 36=sign_input_type_driver 37=weight_comment "
     "38=ch_user_weight_comment"},
    {"update_prod_income", "create_prod_income", "get_prod_income_list", "income_id", "ids",
     "0=income_id 1=doc_type 2=doc_date:d 3=doc_pref 4=doc_num:s 5=techlist 6=material 7=dicmount 8=p_store "
     "9=h_store 10=h_place 11=p_stoper_in 12=p_stoper_out 13=h_stoper_in 14=#0 16=jurperson 17=zsk 18=transport "
     "19=trailer 20=driver 21=brutto 22=tara 23=tara_jrn 24=netto 25=brutto_date:t 26=tara_date:t 27=techoper "
     "28=party 29=work_shift 30=user_id 31=prod_order 33=ireestr_id 35=#created 36=#now 38=prod_order_in "
     "39=brutto_input_type 40=tara_input_type 41=switch_to_box 42=sign_input_type_transport "
     "43=sign_input_type_trailer 44=sign_input_type_driver 45=weight_comment 46=ch_user_weight_comment"},
    {nullptr, "create_inmove", "get_inmove_list", "id", "ids",
     "1=transport 2=trailer 3=driver 4=doc_type 5=doc_date:d 6=doc_pref 7=doc_num 8=jurperson 9=zsk_from "
     "10=st_from 11=st_place_from 12=st_to 13=st_place_to 14=stoper_from 15=stoper_to 16=material 17=dicmount "
     "18=brutto 19=#0 20=brutto_date:t 21=netto 22=user_id 23=work_shift 25=tara 26=tara_date:t 27=tara_jrn "
     "28=party 29=party_fond 30=party_agn 32=dreestr_id 33=ireestr_id 36=#created 37=#now 39=prod_order 40=harv_lot "
     "41=prod_order_out 42=brutto_input_type 43=tara_input_type 44=switch_to_box 45=sign_input_type_transport "
     "46=sign_input_type_trailer 47=sign_input_type_driver 48=weight_comment 49=ch_user_weight_comment"},
    {nullptr, "create_inmove_box", "get_inmove_list_box", "id", "ids", "1=pid 2=party 3=box_number 4=#created 5=#now"},
    {nullptr, "create_prodincome_box", "get_prodincome_box_list", "id", "ids",
     "1=pid 2=number 3=harv_lot 4=weight 5=type 6=percent 7=party 8=#created 9=#now"},
    {nullptr, "create_hreestr_box", "get_harv_box_list", "id", "ids",
     "1=pid 2=number 3=harv_lot 4=weight 5=type 6=percent 7=party 8=#created 9=#now"},
    {nullptr, "create_hreestr_ticket", "get_harv_ticket_list", "id", "ids",
     "1=pid 2=field 3=tech 4=driver 5=bunker_fill 6=culc_weight 7=talon_numb 8=snote 9=unload_date:t 10=b_driver "
     "11=#\"\" 12=#now"},
    {nullptr, "create_hreestr_con_group", "get_harv_con_group_list", "id", "ids",
     "1=pid 2=field 3=harv_lot 4=sort 5=type 6=count 7=brutto 8=netto 9=#created 10=#now 11=purt_number"},
    {nullptr, "create_driver_reestr", "get_driver_reestr_list", "id", "ids",
     "1=zsk 2=doc_type 3=doc_pref 4=doc_num 5=doc_date:d 6=doc_status 7=reestr_type 9=#created 10=#now"},
    {nullptr, "create_tw", "create_tw", "id", "ids", ""},
    {nullptr, "create_driver", "create_driver", "id", "ids", ""},
    {nullptr, "create_party", "create_party", "id", "ids", ""},
};

// The document lists and the member their records travel in.
const char *const kLists[] = {
    "get_outcome_list",    "get_prod_income_list", "get_prodincome_box_list", "get_inmove_list",
    "get_harv_party_list", "get_harv_ticket_list", "get_harv_con_group_list", "get_harv_box_list",
    "get_hreestr_list_v2", "get_ireestr_list_v2",  "get_driver_reestr_list",  "get_outcome_task_list_v2",
    "get_vsd_list_v2",
};

Json converted(const Json &value, const QString &form)
{
    // A new order's create carries no status: the server takes it in work.
    if (form == QLatin1String("o"))
        return value.is_null() || value == 1 ? 1 : 0;
    if (value.is_null() || form.isEmpty())
        return value;
    if (form == QLatin1String("s"))
        return value.is_number() ? Json(value.dump()) : value;
    const QString text = QString::fromStdString(value.get<std::string>());
    const QString pattern =
        form == QLatin1String("d") ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy HH:mm:ss");
    const QDateTime at = QDateTime::fromString(text, pattern);
    return (form == QLatin1String("d") ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                       : at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
        .toStdString();
}

// The record a send leaves: the stored one (none for a new document) with
// the body's members written over it.
Json recordFromBody(const SendKind &kind, const Json &body, qint64 serverId, const QDateTime &now,
                    const Json *stored = nullptr)
{
    Json record = stored ? *stored : Json::object();
    const Json nowText = now.toString(Qt::ISODate).toStdString();
    for (const QString &entry : QString::fromLatin1(kind.mapping).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const std::string key = "_" + entry.left(eq).toStdString();
        const QString source = entry.mid(eq + 1);
        if (source == QLatin1String("#now")) {
            record[key] = nowText;
        } else if (source.startsWith(QLatin1Char('#'))) {
            if (!stored || !stored->contains(key))
                record[key] = source == QLatin1String("#created") ? nowText : Json::parse(source.mid(1).toStdString());
        } else {
            const QStringList parts = source.split(QLatin1Char(':'));
            const std::string member = parts[0].toStdString();
            record[key] = converted(body.contains(member) ? body[member] : Json(), parts.value(1));
        }
    }
    record["_0"] = serverId;
    return record;
}

// The stored record of a list with that server id, none when there is none.
Json *storedRecord(CentralServerStore &store, const QString &list, const Json &serverId)
{
    for (Json &record : store.value(list)) {
        if (record.value("_0", Json()) == serverId)
            return &record;
    }
    return nullptr;
}

// Where the server keeps what is done to a document after it has it: its
// posting ("introduce_doc", by the document's kind) and its driver registry
// (the link operations), and the change time each of them moves.
struct LaterChanges {
    int docType;
    const char *list;
    const char *posted;
    const char *postedAt;
    const char *changedAt;
    const char *linkMethod;   // the link of the document to a driver registry, or none
    const char *linkIdKey;
    const char *dreestrAt;
};

const LaterChanges kLaterChanges[] = {
    {13, "get_outcome_list", "_23", "_35", "_47", nullptr, nullptr, nullptr},
    {3, "get_prod_income_list", "_14", "_15", "_36", "link_prdincome_to_reestr", "prodincome_id", "_32"},
    {4, "get_inmove_list", "_19", "_31", "_37", "link_inmove_to_reestr", "inmove_id", "_32"},
    {7, "get_harv_party_list", "_16", "_17", "_23", "link_party_to_reestr", "party_id", "_18"},
};

// The next free number of a kind and prefix. The server hands out its own
// numbers and the programs' number reserves from the same cursor, so a number
// it gives is never one a program holds in reserve.
Json &docNumberCursor(CentralServerStore &store, const Json &docType, const Json &prefix)
{
    return store.value(QString::fromStdString("next_docnum_" + docType.dump() + "_" + prefix.dump()));
}

qint64 takeDocNumbers(CentralServerStore &store, const Json &docType, const Json &prefix, qint64 count)
{
    Json &next = docNumberCursor(store, docType, prefix);
    const qint64 first = next.is_number_integer() ? next.get<qint64>() : 1;
    next = CentralServerStore::counted(first, count);
    return first;
}

// Numbers a new document of `list` as the server does: the site's prefix of
// its kind and the kind's next number, after every number of that kind and
// prefix its list already holds (a seeded document's too). An update keeps
// the number given at creation.
void numberRecord(const ServerNumbering &numbering, Json &record, const QString &list, CentralServerStore &store)
{
    Json prefix = numbering.prefix;
    Json docType = numbering.docType;
    for (const Json &kind : store.value(QStringLiteral("get_docs"))) {
        if (kind.value("_6", Json()) == numbering.unitName) {
            prefix = kind.value("_2", Json(""));
            docType = kind.value("_1", docType);
            break;
        }
    }
    qint64 number = takeDocNumbers(store, docType, prefix, 0);
    for (const Json &held : store.value(list)) {
        const Json heldNumber = held.value(numbering.numberAt, Json());
        if (held.value(numbering.typeAt, Json()) == docType && held.value(numbering.prefixAt, Json()) == prefix
            && heldNumber.is_number_integer() && heldNumber.get<qint64>() >= number)
            number = CentralServerStore::counted(heldNumber.get<qint64>(), 1);
    }
    docNumberCursor(store, docType, prefix) = CentralServerStore::counted(number, 1);
    record[numbering.typeAt] = docType;
    record[numbering.prefixAt] = prefix;
    record[numbering.numberAt] = number;
}

// A new driver or party is listed in the site's reference list from then on
// (where the stand-in keeps one): its record as "get_drivers" or
// "get_parties" gives it.
void listMadeReference(CentralServerStore &store, const QString &create, const Json &body, qint64 id)
{
    const auto text = [&](const char *key) { return body.value(key, Json()).is_string() ? body[key].get<std::string>() : std::string(); };
    const auto isoDate = [&](const char *key) -> Json {
        if (!body.value(key, Json()).is_string())
            return Json();
        return QDateTime::fromString(QString::fromStdString(body[key].get<std::string>()), QStringLiteral("dd.MM.yyyy"))
            .toString(Qt::ISODate)
            .toStdString();
    };
    Json record = Json::object();
    record["_0"] = id;
    if (create == QLatin1String("create_driver") && store.has(QStringLiteral("get_drivers"))) {
        record["_1"] = body.value("fio", Json());
        record["_3"] = body.value("key_numb", Json());
        record["_4"] = body.value("sign_fired", Json(0));
        record["_5"] = text("lic_ser") + " " + text("lic_number");
        record["_6"] = isoDate("lic_date");
        record["_7"] = body.value("agn", Json());
        record["_9"] = 0;
        store.value(QStringLiteral("get_drivers")).push_back(record);
    } else if (create == QLatin1String("create_party") && store.has(QStringLiteral("get_parties"))) {
        record["_1"] = body.value("jurperson", Json());
        record["_2"] = id;
        record["_3"] = isoDate("income_date");
        record["_4"] = body.value("agn", Json());
        record["_5"] = body.value("fond", Json());
        store.value(QStringLiteral("get_parties")).push_back(record);
    }
}

Json idsAnswer(const char *name, qint64 id)
{
    Json answer = Json::object();
    answer[name] = Json::array({id});
    return answer;
}

void registerSends(CentralServerStandIn &server)
{
    for (const SendKind &kind : kKinds) {
        if (kind.numbering)
            server.store().countOn(QString::fromLatin1(kind.list), kind.numbering->numberAt);
        if (kind.update) {
            server.on(QString::fromLatin1(kind.update), [&kind](const Json &body, CentralServerStandIn &s) {
                const qint64 id = body.at(kind.idKey).get<qint64>();
                const Json *stored = storedRecord(s.store(), QString::fromLatin1(kind.list), id);
                Json record = recordFromBody(kind, body, id, s.store().serverNow(), stored);
                record["_"] = "U";
                s.store().putRecord(QString::fromLatin1(kind.list), record);
                return StandInReply::json(idsAnswer(kind.updateAnswer, id));
            });
        }
        server.on(QString::fromLatin1(kind.create), [&kind](const Json &body, CentralServerStandIn &s) {
            const qint64 id = s.store().nextId();
            if (*kind.mapping) {
                Json record = recordFromBody(kind, body, id, s.store().serverNow());
                record["_"] = "I";
                if (kind.numbering)
                    numberRecord(*kind.numbering, record, QString::fromLatin1(kind.list), s.store());
                s.store().putRecord(QString::fromLatin1(kind.list), record);
            } else {
                Json kept = body;
                kept["id"] = id;
                s.store().value(QString::fromLatin1(kind.list)).push_back(kept);
                listMadeReference(s.store(), QString::fromLatin1(kind.create), body, id);
            }
            return StandInReply::json(idsAnswer("ids", id));
        });
    }
}

// Where a list's records carry their change time (the "#now" of its send),
// empty for a list no send writes.
std::string changeTimeAt(const QString &list)
{
    for (const SendKind &kind : kKinds) {
        if (list != QLatin1String(kind.list))
            continue;
        for (const QString &entry : QString::fromLatin1(kind.mapping).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (entry.endsWith(QLatin1String("=#now")))
                return "_" + entry.left(entry.indexOf(QLatin1Char('='))).toStdString();
        }
    }
    return {};
}

// A list's records as the server answers them: with "signfull" 0, when the
// store filters so, only those changed after "start_date" (on the server's
// clock); a record without a change time is always given.
Json listAnswer(const QString &list, const Json &body, CentralServerStore &store)
{
    const Json &records = store.value(list);
    const Json since = body.value("start_date", Json());
    if (!store.listsSinceStartDate || body.value("signfull", Json(1)) != 0 || !since.is_string())
        return records;
    const QDateTime after =
        QDateTime::fromString(QString::fromStdString(since.get<std::string>()), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const std::string at = changeTimeAt(list);
    Json changed = Json::array();
    for (const Json &record : records) {
        const Json changedAt = at.empty() ? Json() : record.value(at, Json());
        if (!changedAt.is_string()
            || QDateTime::fromString(QString::fromStdString(changedAt.get<std::string>()), Qt::ISODate) > after)
            changed.push_back(record);
    }
    return changed;
}

void registerLists(CentralServerStandIn &server)
{
    for (const char *list : kLists) {
        server.on(QString::fromLatin1(list), [list](const Json &body, CentralServerStandIn &s) {
            Json answer = Json::object();
            answer["docs"] = listAnswer(QString::fromLatin1(list), body, s.store());
            return StandInReply::json(answer);
        });
    }
    server.on(QStringLiteral("get_inmove_list_box"), [](const Json &body, CentralServerStandIn &s) {
        Json answer = Json::object();
        answer["inmove_box"] = listAnswer(QStringLiteral("get_inmove_list_box"), body, s.store());
        return StandInReply::json(answer);
    });
    for (const char *read : {"get_crew", "get_inmove_stat", "get_vsd"}) {
        server.on(QString::fromLatin1(read), [read](const Json &, CentralServerStandIn &s) {
            Json answer = Json::object();
            answer["docs"] = s.store().value(QString::fromLatin1(read));
            return StandInReply::json(answer);
        });
    }
}

Json idObjects(const Json &ids)
{
    Json list = Json::array();
    for (const Json &id : ids)
        list.push_back(Json{{"id", id}});
    return list;
}

void registerReads(CentralServerStandIn &server)
{
    server.on(QStringLiteral("get_time"), [](const Json &, CentralServerStandIn &s) {
        Json answer = Json::object();
        answer["server_time"] =
            s.store().has(QStringLiteral("server_time"))
                ? s.store().value(QStringLiteral("server_time"))
                : Json(s.store().serverNow().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toStdString());
        return StandInReply::json(answer);
    });
    server.on(QStringLiteral("get_adm_wp"), [](const Json &, CentralServerStandIn &s) {
        Json answer = Json::object();
        answer["wp_list"] = s.store().value(QStringLiteral("get_adm_wp"));
        return StandInReply::json(answer);
    });
    server.on(QStringLiteral("get_parties_from_storage"), [](const Json &, CentralServerStandIn &s) {
        Json answer = Json::object();
        answer["parties"] = idObjects(s.store().value(QStringLiteral("parties")));
        return StandInReply::json(answer);
    });
    server.on(QStringLiteral("get_store_harv_party"), [](const Json &, CentralServerStandIn &s) {
        Json answer = Json::object();
        answer["storage"] = idObjects(s.store().value(QStringLiteral("storage")));
        return StandInReply::json(answer);
    });
    // The shipment's certificate, where its list holds one, is repaid from now on.
    server.on(QStringLiteral("repaid_vsd"), [](const Json &body, CentralServerStandIn &s) {
        if (s.store().has(QStringLiteral("get_vsd_list_v2"))) {
            for (Json &record : s.store().value(QStringLiteral("get_vsd_list_v2"))) {
                if (record.value("_0", Json()) == body.value("outcome_id", Json())) {
                    record["_7"] = 1;
                    record["_"] = "U";
                }
            }
        }
        return StandInReply::json(Json{{"result", 1}});
    });
    // A document put in a driver registry (or taken out of it, "reestr_id"
    // null): its record names the registry from now on.
    for (const LaterChanges &changes : kLaterChanges) {
        if (!changes.linkMethod)
            continue;
        server.on(QString::fromLatin1(changes.linkMethod), [&changes](const Json &body, CentralServerStandIn &s) {
            // Kept as taken, like the modification records below.
            s.store().value(QString::fromLatin1(changes.linkMethod)).push_back(body);
            const Json id = body.at(changes.linkIdKey);
            if (Json *record = storedRecord(s.store(), QString::fromLatin1(changes.list), id)) {
                (*record)[changes.dreestrAt] = body.value("reestr_id", Json());
                (*record)[changes.changedAt] = s.store().serverNow().toString(Qt::ISODate).toStdString();
                (*record)["_"] = "U";
            }
            return StandInReply::json(idsAnswer("id", id.get<qint64>()));
        });
    }
    // Modification records: kept as sent, answered with the document's id. A
    // posting ("direction" 1) or its undoing (0) marks the document's record.
    // A document the server does not hold cannot be posted: the failure is
    // the server's own, as for any request it refuses.
    server.on(QStringLiteral("introduce_doc"), [](const Json &body, CentralServerStandIn &s) {
        const Json id = body.at("doc_id");
        for (const LaterChanges &changes : kLaterChanges) {
            if (body.value("doc_type", Json()) == changes.docType
                && !storedRecord(s.store(), QString::fromLatin1(changes.list), id))
                return StandInReply::failure(500, CentralServerStandIn::kNoSuchDocumentCode,
                                             QStringLiteral("Документ не найден"));
        }
        s.store().value(QStringLiteral("introduce_doc")).push_back(body);
        for (const LaterChanges &changes : kLaterChanges) {
            if (body.value("doc_type", Json()) != changes.docType)
                continue;
            if (Json *record = storedRecord(s.store(), QString::fromLatin1(changes.list), id)) {
                const bool posted = body.value("direction", Json(0)) == 1;
                const Json now = s.store().serverNow().toString(Qt::ISODate).toStdString();
                (*record)[changes.posted] = posted ? 1 : 0;
                (*record)[changes.postedAt] = posted ? now : Json();
                (*record)[changes.changedAt] = now;
                (*record)["_"] = "U";
            }
        }
        return StandInReply::json(idsAnswer("id", id.get<qint64>()));
    });
    server.on(QStringLiteral("delete_doc"), [](const Json &body, CentralServerStandIn &s) {
        s.store().value(QStringLiteral("delete_doc")).push_back(body);
        // Its lists give the record as deleted from now on (the ids are the
        // store's one sequence, so the id names one record). Its change time
        // stays as it was: a list asked since a time does not show the
        // deletion, the whole list does.
        const qint64 id = body.at("doc_id").get<qint64>();
        for (const SendKind &kind : kKinds) {
            if (!*kind.mapping || !s.store().has(QString::fromLatin1(kind.list)))
                continue;
            for (Json &record : s.store().value(QString::fromLatin1(kind.list))) {
                if (record.value("_0", Json()) == id)
                    record["_"] = "D";
            }
        }
        return StandInReply::json(idsAnswer("id", body.at("doc_id").get<qint64>()));
    });
    server.on(QStringLiteral("auth"), [](const Json &body, CentralServerStandIn &s) {
        for (const Json &user : s.store().value(QStringLiteral("users"))) {
            if (user.value("login", std::string()) == body.value("login", std::string())
                && user.value("pin", Json()) == body.value("pin", Json())) {
                const QString token = QStringLiteral("token-") + QString::number(s.store().nextId());
                s.acceptToken(token);
                Json answer = Json::object();
                answer["token"] = token.toStdString();
                answer["user_id"] = user.value("user_id", Json());
                return StandInReply::json(answer);
            }
        }
        return StandInReply::failure(403, CentralServerStandIn::kAuthErrorCode,
                                     QStringLiteral("Неверный логин или PIN"));
    });
}

void registerReserves(CentralServerStandIn &server)
{
    // A new range of "count" numbers after the last one handed out for the
    // kind and prefix (or for the box numbers).
    server.on(QStringLiteral("get_docnum_reserve"), [](const Json &body, CentralServerStandIn &s) {
        const qint64 count = body.value("count", Json(200)).get<qint64>();
        const qint64 first = takeDocNumbers(s.store(), body.value("doc_type", Json(0)), body.value("doc_pref", Json("")), count);
        Json record = Json::object();
        record["_0"] = body.value("doc_type", Json());
        record["_1"] = body.value("doc_pref", Json());
        record["_2"] = first;
        record["_3"] = first + count - 1;
        record["_4"] = body.value("year", Json());
        return StandInReply::json(Json{{"docs", Json::array({record})}});
    });
    server.on(QStringLiteral("get_global_docnum_reserve"), [](const Json &body, CentralServerStandIn &s) {
        Json &next = s.store().value(QStringLiteral("next_global_docnum"));
        const qint64 first = next.is_number_integer() ? next.get<qint64>() : 1;
        const qint64 count = body.value("count", Json(1000)).get<qint64>();
        next = CentralServerStore::counted(first, count);
        Json record = Json::object();
        record["_0"] = 0;
        record["_1"] = first;
        record["_2"] = first + count - 1;
        return StandInReply::json(Json{{"docs", Json::array({record})}});
    });
}

}   // namespace ksstandin

void installDefaultOperations(CentralServerStandIn &server)
{
    ksstandin::registerLists(server);
    ksstandin::registerSends(server);
    ksstandin::registerReads(server);
    ksstandin::registerReserves(server);
}

QString recordListOfSend(const QString &method)
{
    for (const ksstandin::SendKind &kind : ksstandin::kKinds) {
        if ((kind.update && method == QLatin1String(kind.update)) || method == QLatin1String(kind.create))
            return QString::fromLatin1(kind.list);
    }
    return {};
}

}   // namespace vm::test
