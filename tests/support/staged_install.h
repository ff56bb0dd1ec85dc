// The build installed as a packager stages it: under the prefix /usr below a scratch root
// (DESTDIR), as one component, so that the build's own record of its last installation is left
// alone; and the keys of the desktop files installed there.
#pragma once

#include <string>

// Empty when the installation worked; otherwise what it said.
std::string InstallBuildInto(const std::string& root);

// A key's value in a group of a desktop file (an entry, a thumbnailer's); empty when it is not
// there.
std::string DesktopFileValue(const std::string& file, const std::string& group,
                             const std::string& key);
