#pragma once
// Field lists of the domain models.
//
// A model's fields are written once, as an X-macro list in declaration order.
// Each entry is X(type, name, default, flag):
//   type     the C++ type; std::optional<...> for a field that may be empty
//   name     the field's name, which is also its JSON key (spelling kept)
//   default  the value of a new model: {} or a literal such as -1
//   flag     copy      an ordinary field
//            fixed     set at construction only; copyWith has no argument for it
//            orDefault like copy, and reading JSON keeps the default when the
//                      key is absent or null
//
/*
    // trip_note.h
    #define VM_TRIP_NOTE_FIELDS(X)                      \
        X(qint64, id, -1, copy)                         \
        X(std::optional<qint64>, serverId, {}, copy)    \
        X(QString, text, {}, copy)
    struct TripNote {
        VM_FIELDS(VM_TRIP_NOTE_FIELDS)
        VM_COPY_WITH(TripNote, VM_TRIP_NOTE_FIELDS)   // when it has a copy
        VM_JSON(TripNote)                              // when it has a JSON form
        bool operator==(const TripNote &) const = default;
    };

    // trip_note.cpp (the expanded code stays out of the headers)
    #include "utils/json.h"
    VM_DEFINE_COPY_WITH(TripNote, VM_TRIP_NOTE_FIELDS)
    VM_DEFINE_JSON(TripNote, VM_TRIP_NOTE_FIELDS)

    // use: the model is an aggregate, made with named values
    TripNote n{.id = 5, .text = QStringLiteral("a")};
    n.copyWith({.serverId = 7});              // set
    n.copyWith({.serverId = std::nullopt});   // empty it (optional field)
    n.copyWith({.id = std::nullopt});         // kept: id may not be empty
    vm::jsonToText(n.toJson());               // {"id":5,"serverId":null,"text":"a"}
    TripNote::fromJson(json);                 // throws ModelJsonError, RangeError
*/
//
// Arguments of copyWith are designated initializers, so they must follow the
// declaration order; an argument not given keeps the field.
//
// JSON forms: integers and reals as numbers (whole reals as 25340.0), texts as
// strings, date-times as DateTime::toIso8601String, the enumeration classes as
// the decimal text of their code, empty optionals as null. Reading is strict:
// a missing or mistyped required key throws ModelJsonError. A type that needs
// another form gets its own put/get overloads below.

#include "domain/enums/doc_statuses.h"
#include "domain/enums/dreestr_types.h"
#include "domain/enums/i_document_type.h"
#include "domain/enums/input_type.h"
#include "domain/model/copy_with.h"
#include "utils/date_time.h"
#include "utils/json_fwd.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <type_traits>

namespace vm {

// A model's JSON text did not have the model's shape.
class ModelJsonError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace fields {

struct Flag_copy {};
struct Flag_fixed {};
struct Flag_orDefault {};

// The argument slot of a fixed field: nothing converts to it, so naming the
// field in a copyWith call does not compile.
struct NoArg {};

template <class T> struct Unwrap { using type = T; };
template <class T> struct Unwrap<std::optional<T>> { using type = T; };

template <class Flag, class T> struct PatchArg { using type = Arg<typename Unwrap<T>::type>; };
template <class T> struct PatchArg<Flag_fixed, T> { using type = NoArg; };

// A fixed field has no argument: there is nothing to carry.
template <class T>
void applyArg(T &, NoArg)
{
}

// Writers: obj[key] = value, appended in call order.
void putNull(Json &obj, const char *key);
void put(Json &obj, const char *key, qint64 v);
void put(Json &obj, const char *key, int v);
void put(Json &obj, const char *key, double v);
void put(Json &obj, const char *key, bool v);
void put(Json &obj, const char *key, const QString &v);
void put(Json &obj, const char *key, const DateTime &v);
void put(Json &obj, const char *key, DocStatuses v);
void put(Json &obj, const char *key, InputType v);
void put(Json &obj, const char *key, IDocumentType v);
void put(Json &obj, const char *key, DreestrTypes v);
template <class T>
void put(Json &obj, const char *key, const std::optional<T> &v)
{
    if (v)
        put(obj, key, *v);
    else
        putNull(obj, key);
}

// Readers of a required value; they throw ModelJsonError naming the key.
void requireObject(const Json &obj);
bool isAbsent(const Json &obj, const char *key);   // missing or null
void get(const Json &obj, const char *key, qint64 &v);
void get(const Json &obj, const char *key, int &v);
void get(const Json &obj, const char *key, double &v);
void get(const Json &obj, const char *key, bool &v);
void get(const Json &obj, const char *key, QString &v);
void get(const Json &obj, const char *key, DateTime &v);
void get(const Json &obj, const char *key, DocStatuses &v);
void get(const Json &obj, const char *key, InputType &v);
void get(const Json &obj, const char *key, IDocumentType &v);   // a kind code that is none fails
void get(const Json &obj, const char *key, DreestrTypes &v);
template <class T>
void get(const Json &obj, const char *key, std::optional<T> &v)
{
    if (isAbsent(obj, key)) {
        v.reset();
        return;
    }
    T value{};
    get(obj, key, value);
    v = std::move(value);
}

template <class T, class Flag>
void read(const Json &obj, const char *key, T &field, Flag)
{
    if constexpr (std::is_same_v<Flag, Flag_orDefault>) {
        if (isAbsent(obj, key))
            return;
    }
    get(obj, key, field);
}

} // namespace fields
} // namespace vm

// Per-entry expansions (T type, N name, I default, F flag).
#define VM_FIELD_MEMBER(T, N, I, F) T N = I;
#define VM_FIELD_PATCH(T, N, I, F) typename ::vm::fields::PatchArg<::vm::fields::Flag_##F, T>::type N{};
#define VM_FIELD_APPLY(T, N, I, F) applyArg(result.N, patch.N);
#define VM_FIELD_PUT(T, N, I, F) ::vm::fields::put(json, #N, N);
#define VM_FIELD_GET(T, N, I, F) ::vm::fields::read(json, #N, result.N, ::vm::fields::Flag_##F{});
#define VM_FIELD_ONE(T, N, I, F) +1
#define VM_FIELD_VISIT(T, N, I, F) visit(#N, &Self_::N, &Patch::N, ::vm::fields::Flag_##F{});

// In the struct: the fields and their count.
#define VM_FIELDS(LIST)                                                                                                \
    LIST(VM_FIELD_MEMBER)                                                                                              \
    static constexpr int kFieldCount = 0 LIST(VM_FIELD_ONE);

// In the struct: Patch (one Arg per field) and copyWith.
#define VM_COPY_WITH(Model, LIST)                                                                                      \
    struct Patch {                                                                                                     \
        LIST(VM_FIELD_PATCH)                                                                                           \
    };                                                                                                                 \
    Model copyWith(const Patch &patch) const;                                                                          \
    Model copyWith() const { return *this; }                                                                           \
    /* Each field with its copy argument and flag: visit(name, &Model::f, &Patch::f, flag). */                         \
    template <class Visit>                                                                                             \
    static void forEachCopyField(Visit &&visit)                                                                        \
    {                                                                                                                  \
        using Self_ = Model;                                                                                           \
        LIST(VM_FIELD_VISIT)                                                                                           \
    }

// In the struct: the JSON form in both directions.
#define VM_JSON(Model)                                                                                                 \
    ::vm::Json toJson() const;                                                                                         \
    static Model fromJson(const ::vm::Json &json);

// In the model's .cpp, which includes "utils/json.h".
#define VM_DEFINE_COPY_WITH(Model, LIST)                                                                               \
    Model Model::copyWith(const Patch &patch) const                                                                    \
    {                                                                                                                  \
        Model result = *this;                                                                                          \
        LIST(VM_FIELD_APPLY)                                                                                           \
        return result;                                                                                                 \
    }

#define VM_DEFINE_JSON(Model, LIST)                                                                                    \
    ::vm::Json Model::toJson() const                                                                                   \
    {                                                                                                                  \
        ::vm::Json json = ::vm::Json::object();                                                                        \
        LIST(VM_FIELD_PUT)                                                                                             \
        return json;                                                                                                   \
    }                                                                                                                  \
    Model Model::fromJson(const ::vm::Json &json)                                                                      \
    {                                                                                                                  \
        ::vm::fields::requireObject(json);                                                                             \
        Model result;                                                                                                  \
        LIST(VM_FIELD_GET)                                                                                             \
        return result;                                                                                                 \
    }
