#pragma once

// A private, empty HOME for a whole test program, set before anything that could create a
// processor (which reads and writes the user's application-data folder), so no test touches the
// real user's folders. The folder and all in it are removed when the object goes.

#include <string>

namespace testhome
{

class PrivateHome
{
public:
    PrivateHome();  // makes a fresh folder under /tmp and points HOME at it
    ~PrivateHome(); // removes the folder

    // False when no folder could be made (HOME is then left as it was).
    bool made() const { return !folder.empty(); }

    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    std::string folder;
};

} // namespace testhome
