// Environment variables set for one test and restored afterwards.
#pragma once

#include <string>

// Sets the variable for the life of the object (a null value unsets it), then restores what it was.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    bool wasSet_ = false;
    std::string saved_;
};
