/*
 * Records whether the variable existed and its old text, sets or unsets it, and on destruction
 * restores exactly that earlier state.
 */
#include "tests/support/environment.h"

#include <cstdlib>

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name)
{
    const char* old = std::getenv(name);
    wasSet_ = old != nullptr;
    if (wasSet_)
        saved_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (wasSet_)
        setenv(name_.c_str(), saved_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}
