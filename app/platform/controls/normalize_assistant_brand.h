#pragma once

#include <QString>

// The assistant's texts in the chat and the voice conversation call the product by its code
// name now and then; every "vantle", in any case, becomes "Kestrin".
QString normalizeAssistantBrand(const QString &text);
