/*
 * Creates the run-interrupted exception once and keeps it in an exception_ptr, from which raise()
 * throws. Both objects are function-local statics, built at first use, and C++ guarantees a single
 * initialisation even when threads race for it.
 */
#include "features/dev_agent/engine/development_run_interrupted.h"

#include <exception>

using namespace Qt::StringLiterals;

DevelopmentRunInterrupted::DevelopmentRunInterrupted() : AppException(u"run interrupted"_s)
{}

namespace {

// Rethrowing a stored exception throws the stored object itself, not a copy.
const std::exception_ptr &stored()
{
    static const std::exception_ptr interrupted =
        std::make_exception_ptr(DevelopmentRunInterrupted::instance());
    return interrupted;
}

} // namespace

const DevelopmentRunInterrupted &DevelopmentRunInterrupted::instance()
{
    static const DevelopmentRunInterrupted interrupted;
    return interrupted;
}

void DevelopmentRunInterrupted::raise()
{
    std::rethrow_exception(stored());
}
