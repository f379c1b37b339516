#pragma once

// Whether the last attempt to create a document on the server may have
// reached it: the request left and no answer with the document's server id
// came back, so the server may hold the document all the same. Told today by
// the error that attempt wrote into the document. The sender asks it before
// a create goes again, and the download asks it before it takes a server
// record for the document by its content.
template <class Model>
bool createMayHaveReachedServer(const Model &m)
{
    if constexpr (requires { m.error.has_value(); })
        return !m.serverId && m.error.has_value();
    else
        return false;
}
