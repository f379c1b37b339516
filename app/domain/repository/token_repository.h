#pragma once

#include <QString>

namespace vm {

// The server session token of the preset, kept in its token file.
class TokenRepository {
public:
    virtual ~TokenRepository() = default;
    virtual const QString &token() const = 0;
    // Keeps the token and rewrites the file. A failed write is logged and gives
    // false; the token stays in memory and the file keeps its previous content.
    virtual bool setToken(const QString &token) = 0;
};

} // namespace vm
