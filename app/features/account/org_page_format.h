#pragma once

#include <QString>

#include <exception>

// The formatting shared by the organisation pages and their dialogs.
namespace OrgPageFormat {

// The failure as text: an ApiRequestException whole ("ApiRequestException(403): ..."), any
// other failure by its message without a leading "Exception: ".
QString readableError(const std::exception_ptr &failure);
// "$" and exactly two decimals: 12.5 gives "$12.50".
QString money(double amount);
// A whole value without decimals; any other with two decimals and trailing zeros (and a
// point left last) removed: 2.5 gives "2.5", 1.234 "1.23", 3.999 "4".
QString plainAmount(double value);

} // namespace OrgPageFormat
