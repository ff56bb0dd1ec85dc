// Each program's icon as Windows finds it: its one icon group names an image for each of the
// build's icon file (desktop/: PROGRAM.ico) with that image's size and bytes, and the system
// picks and makes the icon of each size from them, as Explorer and the menu do.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_contents.h"

namespace {

// The resources' types, by number as the wide functions take them.
const wchar_t* const IconResource = MAKEINTRESOURCEW(3);        // RT_ICON
const wchar_t* const IconGroupResource = MAKEINTRESOURCEW(14);  // RT_GROUP_ICON

// An image of an icon, as the icon file's directory and the resources' group describe it.
struct IconImage {
  unsigned width = 0;  // 256 where the format says 0
  unsigned height = 0;
  unsigned bits = 0;
  std::string bytes;
  unsigned resource = 0;  // in the group only: the RT_ICON that holds it
};

unsigned Number(const std::string& bytes, size_t at, int count) {
  unsigned value = 0;
  for (int i = count; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

unsigned Side(unsigned stored) {
  return stored == 0 ? 256 : stored;
}

// The images of an icon file: a directory of 6 bytes, an entry of 16 a picture, then the
// pictures; none where it is not an icon's.
std::vector<IconImage> ImagesOfIconFile(const std::string& ico) {
  if (ico.size() < 6 || Number(ico, 0, 2) != 0 || Number(ico, 2, 2) != 1) return {};
  std::vector<IconImage> images(Number(ico, 4, 2));
  for (size_t i = 0; i < images.size(); ++i) {
    const size_t entry = 6 + 16 * i;
    images[i].width = Side(Number(ico, entry, 1));
    images[i].height = Side(Number(ico, entry + 1, 1));
    images[i].bits = Number(ico, entry + 6, 2);
    images[i].bytes = ico.substr(Number(ico, entry + 12, 4), Number(ico, entry + 8, 4));
  }
  return images;
}

std::string ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)};
}

BOOL CALLBACK KeepFirstName(HMODULE /*module*/, LPCWSTR /*type*/, LPWSTR name, LONG_PTR first) {
  *reinterpret_cast<LPWSTR*>(first) = name;
  return FALSE;
}

// The program's first icon group (the one Windows shows for it), in the group's layout: a
// directory of 6 bytes, then 14 a picture, the last 2 naming its RT_ICON; and each image.
std::vector<IconImage> ImagesOfFirstGroup(HMODULE module, std::string& group) {
  LPWSTR first = nullptr;
  EnumResourceNamesW(module, IconGroupResource, KeepFirstName, reinterpret_cast<LONG_PTR>(&first));
  if (first == nullptr) return {};
  group = ResourceBytes(module, first, IconGroupResource);
  if (group.size() < 6 || Number(group, 2, 2) != 1) return {};
  std::vector<IconImage> images(Number(group, 4, 2));
  for (size_t i = 0; i < images.size(); ++i) {
    const size_t entry = 6 + 14 * i;
    images[i].width = Side(Number(group, entry, 1));
    images[i].height = Side(Number(group, entry + 1, 1));
    images[i].bits = Number(group, entry + 6, 2);
    images[i].resource = Number(group, entry + 12, 2);
    images[i].bytes = ResourceBytes(module, MAKEINTRESOURCEW(images[i].resource), IconResource);
  }
  return images;
}

// The size of the icon the system makes of an image; 0 x 0 where it makes none.
std::pair<unsigned, unsigned> SizeOfIconMadeOf(std::string bytes) {
  HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(bytes.data()),
                                        static_cast<DWORD>(bytes.size()), TRUE, 0x00030000, 0, 0,
                                        LR_DEFAULTCOLOR);
  if (icon == nullptr) return {0, 0};
  ICONINFO info{};
  BITMAP bitmap{};
  if (GetIconInfo(icon, &info) != 0) {
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  DestroyIcon(icon);
  return {static_cast<unsigned>(bitmap.bmWidth), static_cast<unsigned>(bitmap.bmHeight)};
}

TEST(ProgramIcon, EachProgramHoldsItsIconFileAsItsOneIcon) {
  std::vector<std::string> icons;
  for (const std::string program : {"polivista", "dudidaz"}) {
    SCOPED_TRACE(program);
    const std::filesystem::path executable = Utf8Path(PROGRAMS_DIR "/" + program + ".exe");
    icons.push_back(ReadFile(Utf8Path(PROGRAM_ICONS_DIR "/" + program + ".ico")));
    const std::vector<IconImage> file = ImagesOfIconFile(icons.back());
    ASSERT_FALSE(file.empty()) << "no icon file";
    EXPECT_EQ(ExtractIconExW(executable.c_str(), -1, nullptr, nullptr, 0), 1u);

    HMODULE module = LoadLibraryExW(executable.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << GetLastError();
    std::string group;
    const std::vector<IconImage> held = ImagesOfFirstGroup(module, group);
    ASSERT_EQ(held.size(), file.size());
    for (size_t i = 0; i < held.size(); ++i) {
      SCOPED_TRACE(held[i].width);
      EXPECT_EQ(held[i].width, file[i].width);
      EXPECT_EQ(held[i].height, file[i].height);
      EXPECT_EQ(held[i].bits, file[i].bits);
      EXPECT_TRUE(held[i].bytes == file[i].bytes) << "not the icon file's image";
      EXPECT_EQ(SizeOfIconMadeOf(held[i].bytes), std::pair(held[i].width, held[i].height));
      // The image the system picks for this size is this one.
      EXPECT_EQ(LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(group.data()), TRUE,
                                            static_cast<int>(held[i].width),
                                            static_cast<int>(held[i].height), LR_DEFAULTCOLOR),
                static_cast<int>(held[i].resource));
    }
    FreeLibrary(module);
  }
  EXPECT_NE(icons[0], icons[1]) << "the two programs have the same icon";
}

}  // namespace
