#pragma once

#include "ui/page/doc_core/page_print.h"

#include <memory>

namespace vm {

class DocRenderService;

// The pages' printing through the render service: each form to its print.
class RenderPagePrint final : public PagePrint {
public:
    explicit RenderPagePrint(std::shared_ptr<DocRenderService> service) : m_service(std::move(service)) {}
    void print(const PrintRequest &request) override;

private:
    std::shared_ptr<DocRenderService> m_service;
};

} // namespace vm
