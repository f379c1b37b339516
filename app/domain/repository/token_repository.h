#pragma once

#include <QString>

#include <optional>

namespace vm {

// The server session token of the preset, kept in its token file.
class TokenRepository {
public:
    virtual ~TokenRepository() = default;
    virtual const QString &token() const = 0;
    // Keeps the token and rewrites the file. A failed write is logged and gives
    // false; the token stays in memory and the file keeps its previous content.
    virtual bool setToken(const QString &token) = 0;

    // What the last failed write met: the file's whole path and the reason in
    // the operator's words. None: no write failed, or it is not known.
    struct WriteFailure {
        QString file;
        QString reason;
        bool operator==(const WriteFailure &) const = default;
    };
    virtual std::optional<WriteFailure> writeFailure() const { return std::nullopt; }
};

} // namespace vm
