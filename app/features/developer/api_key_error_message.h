#pragma once

#include <QString>

class ApiRequestException;
class AppStrings;

// What the keys page says about a failed key request, by the error code of its answer;
// without a known code, the failure's own message, else a general line.
QString apiKeyErrorMessage(const AppStrings &strings, const ApiRequestException &failure);
