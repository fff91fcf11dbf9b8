// Settings files damaged by hand or by other programs: a truncated or
// mistyped attribute, or a settings folder that cannot be read. Every reader
// falls back to its default and says once on standard error what it could
// not read; a missing setting stays quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "BPath.h"
#include "Datum.h"
#include "FindDirectory.h"
#include "LanguageSettings.h"
#include "SharedSettings.h"
#include "TestEnvironment.h"

namespace {

// What the calls write on standard error.
std::string StandardErrorOf(const std::function<void()>& calls)
{
	std::string path = testenv::Root() + "/stderr-capture";
	fflush(stderr);
	int saved = dup(2);
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	dup2(fd, 2);
	close(fd);
	calls();
	fflush(stderr);
	dup2(saved, 2);
	close(saved);
	return testenv::ReadFile(path);
}

std::string SettingsFile(const char* name)
{
	char path[B_PATH_NAME_LENGTH];
	EXPECT_TRUE(GetSettingsFile(name, path, sizeof(path), true));
	return path;
}

std::string LanguageStore()
{
	BPath path;
	find_directory(B_USER_SETTINGS_DIRECTORY, &path);
	std::string folder = std::string(path.Path()) + "/_LP_x-vnd.Lx";
	mkdir(folder.c_str(), 0700);
	return folder + "/lx_simpel_locale";
}

// Writes an attribute as the layer stores it: type code, then the bytes.
void Plant(const std::string& file, const char* attr, type_code type, const std::string& bytes)
{
	if (access(file.c_str(), F_OK) != 0) {
		ASSERT_TRUE(testenv::WriteFile(file, ""));
	}
	std::string raw;
	for (int shift = 24; shift >= 0; shift -= 8)
		raw.push_back(char(type >> shift));
	raw += bytes;
	ASSERT_EQ(setxattr(file.c_str(), (std::string("user.") + attr).c_str(), raw.data(), raw.size(),
				  0),
		0);
}

struct Reader {
	const char* label;
	const char* file;   // settings file name, or null for the language store
	const char* attr;
	type_code type;
	std::function<std::string()> read; // the value the program gets, as text
	std::string fallback;
};

const Reader kReaders[] = {
	{"warning state", "Vigilo_settings", "warn_today", B_BOOL_TYPE,
		[] { return std::to_string(GetWarningState()); }, "1"},
	{"date order", "Vigilo_settings", "time_format", B_INT32_TYPE,
		[] { return std::to_string(GetGlobalDateFormat()); }, "0"},
	{"workspace", "Vigilo_settings", "on_workspace", B_INT32_TYPE,
		[] { return std::to_string(SGWorkspace(5, false)); }, "5"},
	{"view mode", "Agendo_settings", "view_mode", B_INT32_TYPE,
		[] { return std::to_string(PageViewValue(0, false)); }, "3"},
	{"language", nullptr, "_last_lg_selected", B_STRING_TYPE,
		[] { return std::string(AskStrSetting(nullptr, "enUS", false)); }, "enUS"},
	{"language number", nullptr, "_last_nr_selected", B_INT32_TYPE,
		[] { return std::to_string(AskIntSetting(-1, false)); }, "-1"},
};

struct Damage {
	const char* label;
	bool wrongType;
	std::string bytes;
};

} // namespace

TEST(BadSettings, DamagedAttributesGiveTheDefaultAndAreSaidOnce)
{
	const Damage damages[] = {
		{"mistyped", true, std::string("\1\0\0\0", 4)},
		{"truncated", false, std::string()},
		{"too long", false, std::string(9, '\1')},
	};
	for (const Reader& reader : kReaders) {
		for (const Damage& damage : damages) {
			// The language string may be shorter than its five bytes.
			if (reader.type == B_STRING_TYPE && !damage.wrongType && damage.bytes.size() < 9)
				continue;
			// A view mode is one byte, or the four of an int32.
			if (reader.type == B_INT32_TYPE && std::string(reader.attr) == "view_mode"
				&& damage.bytes.empty())
				continue;
			std::string file = reader.file ? SettingsFile(reader.file) : LanguageStore();
			unlink(file.c_str());
			EXPECT_EQ(StandardErrorOf([&] { EXPECT_EQ(reader.read(), reader.fallback); }), "")
				<< reader.label << ": a missing setting is quiet";
			Plant(file, reader.attr, damage.wrongType ? (reader.type == B_STRING_TYPE
				? B_INT32_TYPE : B_STRING_TYPE) : reader.type, damage.bytes);
			std::string said = StandardErrorOf([&] {
				EXPECT_EQ(reader.read(), reader.fallback) << reader.label << ", " << damage.label;
				EXPECT_EQ(reader.read(), reader.fallback) << reader.label << ", " << damage.label;
			});
			EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1)
				<< reader.label << ", " << damage.label << ": " << said;
			EXPECT_NE(said.find(reader.attr), std::string::npos) << said;
			unlink(file.c_str());
		}
	}
}

TEST(BadSettings, AnUnreadableSettingsFolderGivesTheDefaults)
{
	char folder[B_PATH_NAME_LENGTH];
	ASSERT_TRUE(GetSettingsFolder(folder, sizeof(folder), true));
	std::string aside = std::string(folder) + ".aside";
	ASSERT_EQ(rename(folder, aside.c_str()), 0);
	// A file where the folder should be: nothing under it can be read.
	ASSERT_TRUE(testenv::WriteFile(folder, "not a folder"));
	std::string said = StandardErrorOf([&] {
		for (int round = 0; round < 2; round++) {
			EXPECT_TRUE(GetWarningState());
			EXPECT_EQ(GetGlobalDateFormat(), 0);
			EXPECT_EQ(SGWorkspace(4, false), 4);
			EXPECT_EQ(PageViewValue(0, false), 3);
		}
	});
	unlink(folder);
	ASSERT_EQ(rename(aside.c_str(), folder), 0);
	EXPECT_NE(said.find("Vigilo_settings"), std::string::npos) << said;
	EXPECT_NE(said.find("Agendo_settings"), std::string::npos) << said;
	// Once for each file, however often it is read.
	EXPECT_EQ(said.find("Vigilo_settings"), said.rfind("Vigilo_settings: ")) << said;
}
