/*
 * Pairs a method name with its arguments, for the codec and the handlers.
 */
#pragma once

#include "core/encodable_value.h"

struct MethodCall
{
    QString method;
    EncodableValue arguments;
};
