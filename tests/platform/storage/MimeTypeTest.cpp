// The MIME database and the type, icons and hints of single files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "BEntry.h"
#include "BFile.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BNodeInfo.h"
#include "FindDirectory.h"
#include "TestEnvironment.h"

namespace {

// The file is empty because the tests work on its attributes and its path, not its content. A
// failed write is recorded as a test failure, but the path is still returned.
std::string MakeFile(const std::string& name)
{
	std::string path = testenv::Root() + "/mime/" + name;
	EXPECT_TRUE(testenv::WriteFile(path, ""));
	return path;
}

// The pattern repeats every 200 bytes, which is no multiple of a 16 or 32 pixel row, so
// neighbouring rows differ and a shifted or swapped row shows up in a comparison. With seed 3,
// byte 0 is 3, byte 199 is 202 and byte 200 is 3 again.
std::string Icon(size_t size, uint8 seed)
{
	std::string bytes(size, '\0');
	for (size_t i = 0; i < size; i++)
		bytes[i] = char(uint8(seed + i % 200));
	return bytes;
}

// The pointer is borrowed from the string, so it holds only while that string lives unchanged.
const uint8* Data(const std::string& bytes)
{
	return reinterpret_cast<const uint8*>(bytes.data());
}

// Puts a folder at the front of PATH for one scope. The environment belongs to the whole process,
// so the destructor has to put the saved value back before later tests run.
class PathGuard {
public:
	explicit PathGuard(const std::string& front)
	{
		const char* old = getenv("PATH");
		// The value is copied because the setenv below may invalidate the pointer that getenv
		// returned.
		fOld = old ? old : "";
		// The old folders stay behind the new one, so a program in the front folder wins while the
		// ordinary tools are still found.
		setenv("PATH", (front + ":" + fOld).c_str(), 1);
	}
	~PathGuard() { setenv("PATH", fOld.c_str(), 1); }

private:
	std::string fOld;
};

// A stand-in for the desktop's xdg-mime that answers from a table.
std::string FakeDesktop(const std::string& name, const std::string& answers)
{
	// The answers are branches of a shell case statement, each closed by ";;", and they are placed
	// before the catch-all branch. Any call other than "query default" exits with 2, and a type
	// without a branch prints nothing and exits with 1.
	std::string folder = testenv::Root() + "/" + name;
	std::string script = "#!/bin/sh\n"
						 "[ \"$1\" = query ] && [ \"$2\" = default ] || exit 2\n"
						 "case \"$3\" in\n" + answers + "\n*) exit 1 ;;\nesac\n";
	EXPECT_TRUE(testenv::WriteFile(folder + "/xdg-mime", script));
	// Without the execute bit a search through PATH would not run the script.
	chmod((folder + "/xdg-mime").c_str(), 0755);
	return folder;
}

} // namespace

// The static check, the constructor and Install must agree on every name, so a bad name is refused
// even by a caller that skips InitCheck.
TEST(MimeType, ValidTypesAndRefusedNames)
{
	struct Case {
		const char* label;
		const char* type;
		bool valid;
	};
	// The table below keeps a pointer into this string, so it must be declared first and stay
	// unchanged. It is 305 characters long: 5 for "text/" and 300 more.
	const std::string tooLong = "text/" + std::string(300, 'x');
	// The order of the valid rows matters because each one is really installed. Installing a
	// subtype also makes its supertype count as installed, and a second Install gives
	// B_FILE_EXISTS, so "application" comes before its subtypes.
	const Case cases[] = {
		{"full", "text/x-valid", true},
		{"supertype", "application", true},
		{"vendor", "application/x-vnd.Be-query", true},
		{"plus", "application/rss+xml", true},
		{"empty", "", false},
		{"no_subtype", "text/", false},
		{"no_supertype", "/plain", false},
		{"two_slashes", "text/plain/more", false},
		{"parent_folder", "../escape", false},
		{"parent_subtype", "text/..", false},
		{"dot_subtype", "text/.", false},
		{"blank", "text/pl ain", false},
		{"separator", "text/x;y", false},
		{"too_long", tooLong.c_str(), false},
		{"control", "text/a\nb", false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(BMimeType::IsValid(c.type), c.valid);
		BMimeType type(c.type);
		EXPECT_EQ(type.InitCheck(), c.valid ? B_OK : B_BAD_VALUE);
		EXPECT_EQ(type.Install(), c.valid ? B_OK : B_BAD_VALUE);
	}
	EXPECT_FALSE(BMimeType::IsValid(nullptr));
	// Nothing was made outside the database folder.
	struct stat st;
	EXPECT_NE(stat((testenv::Root() + "/home/.config/escape").c_str(), &st), 0);
}

TEST(MimeType, InstallDescribeAndDelete)
{
	BMimeType type("text/x-Agendo");
	EXPECT_FALSE(type.IsInstalled());
	char text[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(type.GetShortDescription(text), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(type.Install(), B_OK);
	EXPECT_TRUE(type.IsInstalled());
	EXPECT_EQ(type.Install(), B_FILE_EXISTS);
	// Lookup ignores case, yet the spelling given at installation is kept: the listing further
	// down is searched for "text/x-Agendo" with an exact comparison.
	EXPECT_TRUE(BMimeType("TEXT/X-AGENDO").IsInstalled());
	// Nobody installed the supertype by itself; it came with the subtype.
	EXPECT_TRUE(BMimeType("text").IsInstalled());

	ASSERT_EQ(type.SetShortDescription("Agendo"), B_OK);
	// The blank at the end is part of the value and must come back untrimmed.
	ASSERT_EQ(type.SetLongDescription("Events Managment "), B_OK);
	ASSERT_EQ(type.GetShortDescription(text), B_OK);
	EXPECT_STREQ(text, "Agendo");
	ASSERT_EQ(type.GetLongDescription(text), B_OK);
	EXPECT_STREQ(text, "Events Managment ");

	// Icons hold one byte per pixel: 32 x 32 gives 1024 bytes for the large one and 16 x 16 gives
	// 256 for the mini one.
	std::string large = Icon(1024, 3), mini = Icon(256, 9);
	ASSERT_EQ(type.SetIcon(Data(large), large.size(), B_LARGE_ICON), B_OK);
	ASSERT_EQ(type.SetIcon(Data(mini), mini.size(), B_MINI_ICON), B_OK);
	// 256 bytes do not make a large icon. The refused call must also leave the stored large icon
	// as it was, which the next read confirms.
	EXPECT_EQ(type.SetIcon(Data(mini), mini.size(), B_LARGE_ICON), B_BAD_VALUE);
	std::string back(1024, '\0');
	ASSERT_EQ(type.GetIcon(reinterpret_cast<uint8*>(back.data()), back.size(), B_LARGE_ICON), B_OK);
	EXPECT_EQ(back, large);
	back.assign(256, '\0');
	ASSERT_EQ(type.GetIcon(reinterpret_cast<uint8*>(back.data()), back.size(), B_MINI_ICON), B_OK);
	EXPECT_EQ(back, mini);

	ASSERT_EQ(type.SetPreferredApp("application/x-Event"), B_OK);
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-Event");
	EXPECT_EQ(type.SetPreferredApp("not a signature"), B_BAD_VALUE);

	std::string program = MakeFile("Agendo");
	entry_ref hint;
	ASSERT_EQ(get_ref_for_path(program.c_str(), &hint), B_OK);
	// Install is not called for this signature; setting the hint has to work without it.
	BMimeType app("application/x-Event");
	ASSERT_EQ(app.SetAppHint(&hint), B_OK);
	entry_ref hintBack;
	ASSERT_EQ(app.GetAppHint(&hintBack), B_OK);
	EXPECT_TRUE(hintBack == hint);

	BMessage installed;
	ASSERT_EQ(BMimeType::GetInstalledTypes(&installed), B_OK);
	bool listed = false;
	const char* name;
	// The loop ends at the first index without an item, so the number of installed types need not
	// be known.
	for (int32 i = 0; installed.FindString("types", i, &name) == B_OK; i++)
		listed = listed || strcmp(name, "text/x-Agendo") == 0;
	EXPECT_TRUE(listed);

	ASSERT_EQ(type.Delete(), B_OK);
	EXPECT_FALSE(type.IsInstalled());
	EXPECT_EQ(type.Delete(), B_ENTRY_NOT_FOUND);
	// Deleting removes the descriptions along with the type, so the answer is the same as before
	// the first Install.
	EXPECT_EQ(type.GetShortDescription(text), B_ENTRY_NOT_FOUND);
}

TEST(MimeType, AttributeDescriptionsRoundTrip)
{
	BMimeType type("text/x-described");
	BMessage info;
	EXPECT_EQ(type.GetAttrInfo(&info), B_ENTRY_NOT_FOUND);
	struct Column {
		const char* publicName;
		const char* name;
		type_code type;
		int32 width;
		bool extra;
	};
	const Column columns[] = {
		{"Summary", "EVENT:Summary", B_STRING_TYPE, 60, false},
		{"Description", "EVENT:Description", B_STRING_TYPE, 60, true},
		{"tStart", "EVENT:tStart", B_TIME_TYPE, 40, true},
	};
	// The fields are parallel lists: item i of every field describes attribute i. Each round must
	// therefore add every field exactly once, or the later columns would be paired with the wrong
	// values.
	BMessage descriptions;
	for (const Column& c : columns) {
		descriptions.AddString("attr:public_name", c.publicName);
		descriptions.AddString("attr:name", c.name);
		descriptions.AddInt32("attr:type", int32(c.type));
		descriptions.AddBool("attr:viewable", true);
		descriptions.AddBool("attr:editable", false);
		descriptions.AddInt32("attr:width", c.width);
		descriptions.AddInt32("attr:alignment", 0);
		descriptions.AddBool("attr:extra", c.extra);
	}
	// Storing the descriptions installs the type as well, without a call to Install.
	ASSERT_EQ(type.SetAttrInfo(&descriptions), B_OK);
	EXPECT_TRUE(type.IsInstalled());
	// GetAttrInfo must replace what the message held, not add to it, so this field has to be gone
	// afterwards.
	info.AddString("stale", "dropped");
	ASSERT_EQ(type.GetAttrInfo(&info), B_OK);
	const char* stale;
	EXPECT_NE(info.FindString("stale", &stale), B_OK);
	// The bound must follow the number of rows in the table above.
	for (int32 i = 0; i < 3; i++) {
		SCOPED_TRACE(columns[i].name);
		const char* text = nullptr;
		ASSERT_EQ(info.FindString("attr:public_name", i, &text), B_OK);
		EXPECT_STREQ(text, columns[i].publicName);
		ASSERT_EQ(info.FindString("attr:name", i, &text), B_OK);
		EXPECT_STREQ(text, columns[i].name);
		int32 number = 0;
		ASSERT_EQ(info.FindInt32("attr:type", i, &number), B_OK);
		EXPECT_EQ(uint32(number), columns[i].type);
		ASSERT_EQ(info.FindInt32("attr:width", i, &number), B_OK);
		EXPECT_EQ(number, columns[i].width);
		// Starting from the opposite value makes the comparison fail if FindBool reports success
		// without writing the flag.
		bool flag = !columns[i].extra;
		ASSERT_EQ(info.FindBool("attr:extra", i, &flag), B_OK);
		EXPECT_EQ(flag, columns[i].extra);
	}
	// A damaged stored value gives an error, not a crash.
	BNode file((BMimeType::DatabasePath() + "/text/x-described").c_str());
	// This writes past BMimeType, straight to the type's file in the database. The attribute name
	// and type code are the right ones, so only the seven bytes of content can cause the error.
	ASSERT_EQ(file.WriteAttr("mime:attr_info", B_MESSAGE_TYPE, 0, "garbage", 7), 7);
	EXPECT_EQ(type.GetAttrInfo(&info), B_BAD_DATA);
}

TEST(MimeType, GuessesTypesByExtension)
{
	BMimeType events("text/x-Agendo");
	BMessage extensions('AEXT');
	extensions.AddString("extensions", "ics");
	// A leading dot is accepted but not stored: ".vcs" reads back as "vcs" below.
	extensions.AddString("extensions", ".vcs");
	ASSERT_EQ(events.SetFileExtensions(&extensions), B_OK);
	BMessage back;
	ASSERT_EQ(events.GetFileExtensions(&back), B_OK);
	const char* item;
	ASSERT_EQ(back.FindString("extensions", 0, &item), B_OK);
	EXPECT_STREQ(item, "ics");
	ASSERT_EQ(back.FindString("extensions", 1, &item), B_OK);
	EXPECT_STREQ(item, "vcs");
	BMessage text;
	text.AddString("extensions", "txt");
	ASSERT_EQ(BMimeType("text/plain").SetFileExtensions(&text), B_OK);

	struct Case {
		const char* label;
		const char* file;
		status_t status;
		const char* type;
	};
	// Only the last dot of the last path component counts, so "archive.old.txt" is looked up as
	// "txt" and the dot in "/x.ics/name" is ignored. An extension that no type claims gives
	// B_NAME_NOT_FOUND. A name without a usable extension, including ".ics" and "name.", gives
	// B_BAD_VALUE.
	const Case cases[] = {
		{"ics", "/x/party.ics", B_OK, "text/x-Agendo"},
		{"upper_case", "/x/PARTY.VCS", B_OK, "text/x-Agendo"},
		{"bare_name", "notes.txt", B_OK, "text/plain"},
		{"two_dots", "/x/archive.old.txt", B_OK, "text/plain"},
		{"unknown", "/x/picture.xyz", B_NAME_NOT_FOUND, nullptr},
		{"no_extension", "/x/README", B_BAD_VALUE, nullptr},
		{"dot_file", "/x/.ics", B_BAD_VALUE, nullptr},
		{"trailing_dot", "/x/name.", B_BAD_VALUE, nullptr},
		{"dot_in_folder", "/x.ics/name", B_BAD_VALUE, nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		BMimeType guessed;
		EXPECT_EQ(BMimeType::GuessMimeType(c.file, &guessed), c.status);
		if (c.type) {
			EXPECT_STREQ(guessed.Type(), c.type);
		}
	}
}

TEST(MimeType, PreferredAppOfUnknownTypesComesFromTheDesktop)
{
	char signature[B_MIME_TYPE_LENGTH];
	{
		// The inner scope ends this guard, so PATH is restored before the fake desktop goes in
		// front.
		PathGuard path(testenv::Root() + "/no-desktop");
		EXPECT_EQ(BMimeType("text/html").GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
	}
	// No branch names text/x-email: the answer expected for it below is the one for the mailto
	// scheme. The text/x-odd branch prints a path instead of the name of a desktop entry, which
	// must not be taken as an application.
	std::string desktop = FakeDesktop("desktop",
		"text/html) echo org.example.Browser.desktop ;;\n"
		"x-scheme-handler/mailto) echo org.example.Mail.desktop ;;\n"
		"text/x-odd) echo /bin/sh ;;");
	// This guard lasts to the end of the test, so the desktop would still answer for text/html
	// when the database's own setting is checked.
	PathGuard path(desktop);
	ASSERT_EQ(BMimeType("text/html").GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "org.example.Browser.desktop");
	ASSERT_EQ(BMimeType("text/x-email").GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "org.example.Mail.desktop");
	EXPECT_EQ(BMimeType("text/x-odd").GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BMimeType("text/x-none").GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
	// The database's own answer comes first.
	BMimeType html("text/html");
	ASSERT_EQ(html.SetPreferredApp("application/x-vnd.Own-Browser"), B_OK);
	ASSERT_EQ(html.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.Own-Browser");
}

TEST(NodeInfo, TypeIconsAndHints)
{
	std::string path = MakeFile("event");
	BNode node(path.c_str());
	BNodeInfo info(&node);
	ASSERT_EQ(info.InitCheck(), B_OK);
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(info.GetType(type), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(info.SetType("text/x-Agendo"), B_OK);
	attr_info attr;
	ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &attr), B_OK);
	EXPECT_EQ(attr.type, uint32(B_MIME_STRING_TYPE));
	// "text/x-Agendo" has 13 characters, and the stored size counts the terminating null too.
	EXPECT_EQ(attr.size, 14);
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, "text/x-Agendo");
	// A type written directly under 'MIME' reads the same.
	ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_TYPE, 0, "text/calendar", 14), 14);
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, "text/calendar");
	std::string tooLong(300, 'a');
	EXPECT_EQ(info.SetType(tooLong.c_str()), B_BAD_VALUE);

	std::string large = Icon(1024, 1), mini = Icon(256, 2);
	ASSERT_EQ(info.SetIcon(Data(large), large.size(), B_LARGE_ICON), B_OK);
	ASSERT_EQ(info.SetIcon(Data(mini), mini.size(), B_MINI_ICON), B_OK);
	ASSERT_EQ(node.GetAttrInfo("BEOS:L:STD_ICON", &attr), B_OK);
	EXPECT_EQ(attr.type, uint32(B_ICON_TYPE));
	EXPECT_EQ(attr.size, 1024);
	ASSERT_EQ(node.GetAttrInfo("BEOS:M:STD_ICON", &attr), B_OK);
	EXPECT_EQ(attr.size, 256);
	std::string back(1024, '\0');
	ASSERT_EQ(info.GetIcon(reinterpret_cast<uint8*>(back.data()), back.size(), B_LARGE_ICON), B_OK);
	EXPECT_EQ(back, large);
	EXPECT_EQ(info.SetIcon(Data(large), 100, B_MINI_ICON), B_BAD_VALUE);
	// The buffer really has 1024 bytes, but the call must go by the size it is told, and 10 bytes
	// cannot hold a large icon.
	EXPECT_EQ(info.GetIcon(reinterpret_cast<uint8*>(back.data()), 10, B_LARGE_ICON), B_BAD_VALUE);
	// A null icon removes the attribute. Removing it again, when it is already gone, still
	// succeeds.
	ASSERT_EQ(info.SetIcon(static_cast<const uint8*>(nullptr), 0, B_LARGE_ICON), B_OK);
	EXPECT_EQ(node.GetAttrInfo("BEOS:L:STD_ICON", &attr), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(info.SetIcon(static_cast<const uint8*>(nullptr), 0, B_LARGE_ICON), B_OK);

	ASSERT_EQ(info.SetPreferredApp("application/x-Event"), B_OK);
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-Event");
	entry_ref ref;
	EXPECT_EQ(info.GetAppHint(&ref), B_ENTRY_NOT_FOUND);
	entry_ref program("/usr/bin", "true");
	ASSERT_EQ(info.SetAppHint(&program), B_OK);
	ASSERT_EQ(info.GetAppHint(&ref), B_OK);
	EXPECT_TRUE(ref == program);

	// Three states are told apart: no node was ever given, the given node is itself not set, and
	// the node pointer is null.
	BNodeInfo empty;
	EXPECT_EQ(empty.GetType(type), B_NO_INIT);
	BNode unset;
	EXPECT_EQ(empty.SetTo(&unset), B_NO_INIT);
	EXPECT_EQ(empty.SetTo(nullptr), B_BAD_VALUE);
}

#if __has_include("BBitmap.h")
#include "BBitmap.h"

TEST(NodeInfo, IconsThroughBitmaps)
{
	std::string path = MakeFile("bitmap-icons");
	BNode node(path.c_str());
	BNodeInfo info(&node);
	struct Case {
		const char* label;
		icon_size which;
	};
	const Case cases[] = {{"large", B_LARGE_ICON}, {"mini", B_MINI_ICON}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		// The edges of a BRect are inclusive, so 32 pixels run from 0 to 31.
		float last = float(c.which) - 1;
		std::string bytes = Icon(size_t(c.which) * size_t(c.which), 5);
		BBitmap source(BRect(0, 0, last, last), B_CMAP8);
		ASSERT_EQ(source.InitCheck(), B_OK);
		// A bitmap row may be longer than its pixels because of padding, so rows are copied one at
		// a time, stepping by BytesPerRow on one side and by the icon width on the other.
		for (int32 row = 0; row < int32(c.which); row++) {
			memcpy(static_cast<uint8*>(source.Bits()) + row * source.BytesPerRow(),
				bytes.data() + row * int32(c.which), size_t(c.which));
		}
		ASSERT_EQ(info.SetIcon(&source, c.which), B_OK);
		// Reading the icon back as raw bytes shows that it is stored without row padding, whatever
		// the layout of the bitmap.
		std::string stored(bytes.size(), '\0');
		ASSERT_EQ(info.GetIcon(reinterpret_cast<uint8*>(stored.data()), stored.size(), c.which), B_OK);
		EXPECT_EQ(stored, bytes);

		BBitmap target(BRect(0, 0, last, last), B_CMAP8);
		ASSERT_EQ(info.GetIcon(&target, c.which), B_OK);
		const uint8* bits = static_cast<const uint8*>(target.Bits());
		for (int32 row = 0; row < int32(c.which); row++) {
			EXPECT_EQ(memcmp(bits + row * target.BytesPerRow(), bytes.data() + row * int32(c.which),
						  size_t(c.which)), 0)
				<< "row " << row;
		}
		BMimeType type("image/x-bitmap-icons");
		ASSERT_EQ(type.SetIcon(&source, c.which), B_OK);
		BBitmap fromType(BRect(0, 0, last, last), B_CMAP8);
		ASSERT_EQ(type.GetIcon(&fromType, c.which), B_OK);
		EXPECT_EQ(memcmp(fromType.Bits(), target.Bits(), size_t(target.BitsLength())), 0);
	}
	// This is 16 x 16, the mini size, where a large icon is asked for. The bitmap after it has the
	// right 32 x 32 size but the wrong colour space.
	BBitmap wrongSize(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(info.SetIcon(&wrongSize, B_LARGE_ICON), B_BAD_VALUE);
	EXPECT_EQ(info.GetIcon(&wrongSize, B_LARGE_ICON), B_BAD_VALUE);
	BBitmap wrongSpace(BRect(0, 0, 31, 31), B_RGB32);
	EXPECT_EQ(info.SetIcon(&wrongSpace, B_LARGE_ICON), B_BAD_VALUE);
}
#endif

// Entries of the database that are links (or not the user's own files) are
// refused: nothing is read, created or written through them.
TEST(MimeType, LinksInTheDatabaseAreRefused)
{
	std::string root = BMimeType::DatabasePath();
	// A real type comes first so that the database and its "text" folder exist to hold the entries
	// made below. It also serves later as the entry that must keep working.
	ASSERT_EQ(BMimeType("text/x-plain-kept").Install(), B_OK);
	std::string outside = testenv::Root() + "/mime-outside";
	std::string victim = outside + "/victim";
	ASSERT_TRUE(testenv::WriteFile(victim, "mine"));
	std::string outsideFolder = outside + "/folder";
	ASSERT_EQ(mkdir(outsideFolder.c_str(), 0700), 0);

	// Each entry covers another way out of the database: a link to an existing file, a link whose
	// target would be made by a creating open, and a link in place of a supertype folder. The FIFO
	// is no link, but a plain open of it could block forever.
	ASSERT_EQ(symlink(victim.c_str(), (root + "/text/x-linked").c_str()), 0);
	ASSERT_EQ(symlink((outside + "/made-by-link").c_str(), (root + "/text/x-dangling").c_str()), 0);
	ASSERT_EQ(symlink(outsideFolder.c_str(), (root + "/image").c_str()), 0);
	ASSERT_EQ(mkfifo((root + "/text/x-fifo").c_str(), 0600), 0);

	struct Case {
		const char* type;
	};
	const Case cases[] = {{"text/x-linked"}, {"text/x-dangling"}, {"image/x-through"}, {"image"},
		{"text/x-fifo"}};
	for (const Case& c : cases) {
		BMimeType type(c.type);
		// The names themselves are valid, so the refusal has to come from looking at the entry on
		// disk.
		ASSERT_EQ(type.InitCheck(), B_OK) << c.type;
		EXPECT_FALSE(type.IsInstalled()) << c.type;
		EXPECT_EQ(type.Install(), B_NOT_ALLOWED) << c.type;
		EXPECT_EQ(type.SetShortDescription("planted"), B_NOT_ALLOWED) << c.type;
		EXPECT_EQ(type.SetPreferredApp("application/x-vnd.planted"), B_NOT_ALLOWED) << c.type;
		char text[B_MIME_TYPE_LENGTH];
		EXPECT_EQ(type.GetShortDescription(text), B_NOT_ALLOWED) << c.type;
		EXPECT_EQ(type.Delete(), B_NOT_ALLOWED) << c.type;
	}
	// Nothing reached the files and folders the links point to.
	EXPECT_EQ(listxattr(victim.c_str(), nullptr, 0), 0);
	// With a size of 0, listxattr returns the space the attribute names need, so 0 means that the
	// folder carries none.
	EXPECT_EQ(listxattr(outsideFolder.c_str(), nullptr, 0), 0);
	struct stat st;
	// lstat does not follow links, so it would report even a dangling link left at this path.
	EXPECT_NE(lstat((outside + "/made-by-link").c_str(), &st), 0);
	EXPECT_NE(lstat((outsideFolder + "/x-through").c_str(), &st), 0);
	EXPECT_EQ(testenv::ReadFile(victim), "mine");

	// Listing and guessing pass over them; the real entries still work.
	BMessage types;
	ASSERT_EQ(BMimeType::GetInstalledTypes(&types), B_OK);
	const char* name;
	for (int32 i = 0; types.FindString("types", i, &name) == B_OK; i++) {
		EXPECT_STRNE(name, "text/x-linked");
		EXPECT_STRNE(name, "image");
	}
	EXPECT_EQ(BMimeType("text/x-plain-kept").SetShortDescription("fine"), B_OK);

	// A database folder that is a link is refused whole.
	std::string aside = root + ".aside";
	// The database is only moved and then reached through a link of its old name. Its entries are
	// unchanged, so the link at the root is the sole reason for the refusals.
	ASSERT_EQ(rename(root.c_str(), aside.c_str()), 0);
	ASSERT_EQ(symlink(aside.c_str(), root.c_str()), 0);
	EXPECT_EQ(BMimeType("text/x-plain-kept").SetShortDescription("planted"), B_NOT_ALLOWED);
	EXPECT_EQ(BMimeType("text/x-new").Install(), B_NOT_ALLOWED);
	// unlink removes the link and not the folder behind it. It must come before the rename, which
	// cannot put a folder in the place of a link.
	ASSERT_EQ(unlink(root.c_str()), 0);
	ASSERT_EQ(rename(aside.c_str(), root.c_str()), 0);
}
