#pragma once

#include <QString>

#include <exception>

namespace vm {

// What a document page says when its save finds the document's row gone: a
// download removed it, the server no longer holding it. Nothing was saved and
// the page keeps what was typed, so that the weigher can copy it.
QString documentRemovedFromServerText();

// A failure of a page's save as the page reports it: the save of a document
// that is gone in the words above (with the store's own words after them),
// any other failure as it came.
std::exception_ptr asPageSaveFailure(std::exception_ptr failure);

// Runs a page's write; a failure goes on as asPageSaveFailure gives it.
template <class Write>
decltype(auto) sayingWhenDocumentGone(Write &&write)
{
    try {
        return write();
    } catch (...) {
        std::rethrow_exception(asPageSaveFailure(std::current_exception()));
    }
}

} // namespace vm
