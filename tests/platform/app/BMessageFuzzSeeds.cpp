// Writes a few flat messages into a folder, as the fuzzer's first inputs.
#include <cstdio>
#include <string>
#include <vector>

#include "BMessage.h"
#include "entry_ref.h"

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
		return 2;
	}
	std::vector<BMessage> seeds;
	// Stays at index 0, where the nested message below picks it up as its empty inner message.
	seeds.emplace_back('EMPT');
	BMessage all('ALLT');
	all.AddInt8("i8", -3);
	all.AddInt16("i16", 300);
	all.AddInt32("i32", 70000);
	all.AddInt32("i32", -1);
	all.AddInt64("i64", 1LL << 40);
	all.AddBool("b", true);
	all.AddFloat("f", 0.5f);
	all.AddDouble("d", 2.25);
	all.AddString("s", "text");
	all.AddRect("r", BRect(0, 0, 10, 10));
	all.AddPoint("p", BPoint(1, 2));
	all.AddColor("c", make_color(1, 2, 3));
	// Stores an address of this run, so the bytes of the seeds holding it can differ from one run
	// to the next.
	all.AddPointer("ptr", &all);
	entry_ref ref("/home/user", "file");
	all.AddRef("ref", &ref);
	all.AddData("raw", 'RAWT', "abc", 3, false);
	seeds.push_back(all);
	// Holds two messages under one name, a full one and an empty one, so the fuzzer starts with
	// nesting and repeated values.
	BMessage outer('OUTR');
	outer.AddMessage("inner", &all);
	outer.AddMessage("inner", &seeds[0]);
	seeds.push_back(outer);

	// Writes seed-0, seed-1 and seed-2; the first failure ends the program with 1 and leaves the
	// earlier files in place.
	for (size_t i = 0; i < seeds.size(); i++) {
		std::string flat;
		if (seeds[i].Flatten(&flat) != B_OK)
			return 1;
		std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
		FILE* file = fopen(path.c_str(), "wb");
		if (file == nullptr)
			return 1;
		fwrite(flat.data(), 1, flat.size(), file);
		fclose(file);
	}
	return 0;
}
