// Speed of attribute writes and reads through the storage kit: small values,
// values just under the file system's inline limit, values that go to the
// value store, and listing. Runs in a temporary home (the store lives in its
// data folder); prints microseconds per call, best of several runs.
//   AttrBench [CALLS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BNode.h"
#include "BenchSupport.h"

using bench_support::BestMicros;

int main(int argc, char** argv)
{
	int calls = argc > 1 ? atoi(argv[1]) : 2000;
	if (calls <= 0) {
		fprintf(stderr, "usage: AttrBench [CALLS]\n");
		return 2;
	}
	bench_support::TempHome home("agendo-attrbench");
	std::string path = home.Home() + "/file";
	FILE* made = fopen(path.c_str(), "w");
	if (made)
		fclose(made);
	BNode node(path.c_str());
	if (node.InitCheck() != B_OK) {
		fprintf(stderr, "AttrBench: cannot open %s\n", path.c_str());
		return 1;
	}

	struct Size {
		const char* label;
		size_t bytes;
	};
	const Size sizes[] = {{"int32 (4 B)", 4}, {"string (60 B)", 60}, {"inline (3 KiB)", 3000},
		{"store (64 KiB)", 64 * 1024}};
	printf("%-16s %12s %12s\n", "value", "write us", "read us");
	for (const Size& size : sizes) {
		std::string value(size.bytes, 'v');
		std::string buffer(size.bytes, '\0');
		int n = size.bytes > 10000 ? calls / 10 + 1 : calls;
		double write = BestMicros(n, [&](int i) {
			value[0] = char('a' + i % 26);
			node.WriteAttr("bench", B_RAW_TYPE, 0, value.data(), value.size());
		});
		double read = BestMicros(n, [&](int) {
			node.ReadAttr("bench", B_RAW_TYPE, 0, buffer.data(), buffer.size());
		});
		printf("%-16s %12.2f %12.2f\n", size.label, write, read);
	}
	for (int i = 0; i < 20; i++) {
		int32 v = i;
		node.WriteAttr(("attr" + std::to_string(i)).c_str(), B_INT32_TYPE, 0, &v, 4);
	}
	double list = BestMicros(calls, [&](int) {
		char name[B_ATTR_NAME_LENGTH];
		node.RewindAttrs();
		while (node.GetNextAttrName(name) == B_OK) {
		}
	});
	printf("%-16s %12.2f\n", "list 21 names", list);
	return 0;
}
