// libFuzzer entry for reading a value through a store reference, as an
// extended attribute copied in from anywhere would give it. The input is the
// raw attribute; its first byte may also pick the hash of one of the store
// files planted at start (a real value, a fifo, a link, a file of the wrong
// size, a large sparse file), so that every check of the store is reached.
// Reading must never block, crash or allocate more than the store file
// holds, and a value read must be exactly the planted one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Sha256.h"
#include "StoreFolder.h"
#include "StoreReference.h"

namespace {

struct Planted {
	std::string hash;
	std::string value; // empty when the file must never read
};

std::string sFolder;
std::vector<Planted> sPlanted;

std::string PathOf(const std::string& hash)
{
	std::string hex = StoreFolder::Hex(hash);
	return sFolder + "/" + hex.substr(0, 2) + "/" + hex;
}

std::string sRoot;

int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
	return remove(path);
}

void RemoveRoot()
{
	nftw(sRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

void Setup()
{
	char pattern[] = "/tmp/store-fuzz-XXXXXX";
	if (!mkdtemp(pattern))
		abort();
	sRoot = pattern;
	atexit(RemoveRoot);
	sFolder = sRoot + "/attr-store";
	StoreFolder store(sFolder);
	std::string value(5000, 'v');
	std::string hash;
	if (store.Write(value, &hash) != B_OK)
		abort();
	sPlanted.push_back({hash, value});
	std::string small = "small value";
	if (store.Write(small, &hash) != B_OK)
		abort();
	sPlanted.push_back({hash, small});

	auto plant = [](const std::string& seed, auto make) {
		std::string hash = Sha256::Of(seed);
		std::string path = PathOf(hash);
		mkdir(path.substr(0, path.find_last_of('/')).c_str(), 0700);
		make(path);
		sPlanted.push_back({hash, std::string()});
	};
	plant("fifo", [](const std::string& p) { mkfifo(p.c_str(), 0600); });
	plant("link", [](const std::string& p) { symlink("/etc/passwd", p.c_str()); });
	plant("folder", [](const std::string& p) { mkdir(p.c_str(), 0700); });
	plant("wrong", [](const std::string& p) {
		FILE* f = fopen(p.c_str(), "w");
		fputs("not the value of its name", f);
		fclose(f);
	});
	plant("sparse", [](const std::string& p) {
		int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
		if (ftruncate(fd, off_t(1) << 30) != 0)
			abort();
		close(fd);
	});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static bool ready = (Setup(), true);
	(void)ready;
	if (size == 0)
		return 0;
	std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);
	StoreReference reference;
	if (!StoreReference::Decode(raw, &reference))
		return 0;
	// The first byte, when it names a planted file, puts its hash in.
	if (data[0] < sPlanted.size())
		reference.hash = sPlanted[data[0]].hash;
	if (reference.Encode().size() != StoreReference::kSize)
		abort();
	if (!reference.Plausible())
		return 0;
	StoreFolder store(sFolder);
	status_t checked = store.Check(reference.hash, reference.size);
	std::string bytes;
	status_t read = store.Read(reference.hash, reference.size, &bytes);
	if (read == B_OK) {
		// Only the real values read, whole.
		bool known = false;
		for (const Planted& p : sPlanted)
			known = known || (p.hash == reference.hash && !p.value.empty() && p.value == bytes);
		if (!known || checked != B_OK || bytes.size() != reference.size)
			abort();
	}
	return 0;
}
