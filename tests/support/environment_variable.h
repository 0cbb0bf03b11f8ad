#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace telmaris::test {

/// Sets (or, given nothing, unsets) one environment variable while it lives, for this process
/// and the programs it starts.
class environment_variable {
public:
    environment_variable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        put(value);
    }
    environment_variable(const environment_variable&) = delete;
    environment_variable& operator=(const environment_variable&) = delete;
    ~environment_variable() { put(old_); }

private:
    void put(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> old_;
};

} // namespace telmaris::test
