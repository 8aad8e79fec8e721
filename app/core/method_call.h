#pragma once

#include "encodable_value.h"

struct MethodCall
{
    QString method;
    EncodableValue arguments;
};
