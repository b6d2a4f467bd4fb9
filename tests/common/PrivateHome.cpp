#include "common/PrivateHome.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace testhome
{

PrivateHome::PrivateHome()
{
    std::string dir = "/tmp/aytumbo-test-home-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return;
    setenv("HOME", dir.c_str(), 1);
    folder = dir;
}

PrivateHome::~PrivateHome()
{
    if (!made()) return;
    std::error_code ignored; // a folder left behind in /tmp is no reason to fail the run
    std::filesystem::remove_all(folder, ignored);
}

} // namespace testhome
