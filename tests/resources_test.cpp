// The Windows program's resources, linked into this test program: the version that
// Explorer shows and the icon in each of its sizes. Cross build only.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE  // the wide resource type names (RT_ICON, RT_GROUP_ICON)
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> own_version_info() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<unsigned char> info(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, info.data())) info.clear();
    return info;
}

std::wstring string_value(std::vector<unsigned char>& info, const wchar_t* name) {
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) ||
        value == nullptr)
        return L"(none)";
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

}  // namespace

TEST(WindowsResources, VersionInformation) {
    auto info = own_version_info();
    ASSERT_FALSE(info.empty()) << "no version resource";
    EXPECT_EQ(string_value(info, L"FileDescription"), L"Pulsewick");
    EXPECT_EQ(string_value(info, L"ProductName"), L"Pulsewick");
    EXPECT_EQ(string_value(info, L"FileVersion"), L"0.2.1");
    EXPECT_EQ(string_value(info, L"ProductVersion"), L"0.2.1");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(2, 0));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(2, 0));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// Each size is an image of its own, 32-bit, that Windows picks for that size and can
// turn into an icon of exactly that size.
TEST(WindowsResources, IconInSevenSizes) {
    HRSRC group_resource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group_resource, nullptr) << "no icon group 1";
    auto* group = static_cast<BYTE*>(LockResource(LoadResource(nullptr, group_resource)));
    ASSERT_NE(group, nullptr);
    const WORD count = *reinterpret_cast<WORD*>(group + 4);
    EXPECT_EQ(count, 7);

    std::vector<int> ids;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const int id = LookupIconIdFromDirectoryEx(group, TRUE, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0) << size;
        for (int other : ids) EXPECT_NE(id, other) << size << ": the same image as another size";
        ids.push_back(id);
        HRSRC image_resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_ICON);
        ASSERT_NE(image_resource, nullptr) << size;
        auto* image = static_cast<BYTE*>(LockResource(LoadResource(nullptr, image_resource)));
        const DWORD bytes = SizeofResource(nullptr, image_resource);
        HICON icon =
            CreateIconFromResourceEx(image, bytes, TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO icon_info{};
        ASSERT_TRUE(GetIconInfo(icon, &icon_info)) << size;
        BITMAP colour{};
        GetObjectW(icon_info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        EXPECT_EQ(colour.bmBitsPixel, 32) << size;
        DeleteObject(icon_info.hbmColor);
        DeleteObject(icon_info.hbmMask);
        DestroyIcon(icon);
    }
}
