#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bench_support {

TempHome::TempHome(const char* name)
{
	namespace fs = std::filesystem;
	const char* base = getenv("TMPDIR");
	std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/"
		+ name + "-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr) {
		perror("mkdtemp");
		exit(1);
	}
	fRoot = pattern;
	fHome = fRoot + "/home";
	struct Folder {
		const char* variable;
		std::string path;
	};
	const Folder folders[] = {
		{"HOME", fHome},
		{"XDG_CONFIG_HOME", fHome + "/.config"},
		{"XDG_DATA_HOME", fHome + "/.local/share"},
		{"XDG_CACHE_HOME", fHome + "/.cache"},
		{"XDG_STATE_HOME", fHome + "/.local/state"},
		{"XDG_RUNTIME_DIR", fRoot + "/run"},
		{"TMPDIR", fRoot + "/tmp"},
	};
	for (const Folder& folder : folders) {
		std::error_code error;
		fs::create_directories(folder.path, error);
		if (error) {
			fprintf(stderr, "cannot make %s: %s\n", folder.path.c_str(), error.message().c_str());
			exit(1);
		}
		setenv(folder.variable, folder.path.c_str(), 1);
	}
	fs::permissions(fRoot + "/run", fs::perms::owner_all, fs::perm_options::replace);
	fs::permissions(fRoot + "/tmp", fs::perms::owner_all, fs::perm_options::replace);
}

TempHome::~TempHome()
{
	if (fKeep)
		return;
	std::error_code ignored;
	std::filesystem::remove_all(fRoot, ignored);
}

double SecondsSince(bigtime_t start)
{
	return double(system_time() - start) / 1e6;
}

} // namespace bench_support
