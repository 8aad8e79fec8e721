/*
 * Registers the "legal-document" area, whose page is a LegalDocumentPage for the "documentKey"
 * argument.
 */
#include "features/legal/legal_module.h"

#include "core/app_services.h"
#include "features/legal/legal_document_page.h"

using namespace Qt::StringLiterals;

LegalModule::LegalModule(AppServices &services, AppAreaRegistry &registry)
{
    AuthSessionController *session = &services.session;
    AppArea area;
    area.id = u"legal-document"_s;
    // Captures the session pointer by value, as the factory can run after this constructor
    // returned.
    area.page = [session](const AppAreaContext &context) -> QWidget * {
        return new LegalDocumentPage(*session,
                                     context.arguments.value(u"documentKey"_s).toString());
    };
    registry.add(std::move(area));
}

LegalModule::~LegalModule() = default;
