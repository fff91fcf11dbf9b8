// What the file manager does with a path it is asked to open:
// - a folder: the desktop's file manager opens it ("xdg-open PATH");
// - a query file (type "application/x-vnd.Be-query"): a query window;
// - an executable file: it is started;
// - any other file: it is typed first when it has no type (by its
//   extension from the MIME database, then by the desktop's detection,
//   "xdg-mime query filetype PATH"), then opened with the preferred
//   application of its type through the roster (single launch respected);
//   a type only the desktop knows an application for goes to "xdg-open".
// What cannot be opened is reported in a clear sentence. Every outside
// program is started with an argument list, never through a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SupportDefs.h"

#define B_QUERY_MIME_TYPE "application/x-vnd.Be-query"

class TrackerOpener {
public:
	enum Action {
		kNothing,       // not opened; see the report
		kFolder,        // handed to the desktop's file manager
		kQuery,         // shown in a query window
		kStarted,       // an executable was started
		kLaunched,      // opened by its preferred application (started)
		kDelivered,     // handed to the running preferred application
		kDesktop,       // opened by the desktop's application for its type
	};

	struct Result {
		Action action = kNothing;
		status_t status = B_ERROR;
		std::string type;    // the file's type, after typing it
		std::string report;  // the message for the user when not opened
	};

	// Runs a program with the arguments and waits at most timeoutMs for its
	// end; its standard output and exit code. Replaceable for tests.
	struct Run {
		bool started = false;   // false: the program is missing or could not start
		bool finished = false;  // false: still running when the wait ended
		int exitCode = -1;
		std::string output;
	};
	typedef std::function<Run(const std::vector<std::string>& argv, int timeoutMs)> Runner;

	TrackerOpener();

	// Called for a query file instead of opening it elsewhere.
	void SetQueryHandler(std::function<status_t(const char* path)> handler);
	void SetRunner(Runner runner);

	// path absolute, or relative to the working folder given.
	Result Open(const char* path, const char* workingFolder = nullptr);

	// The type by the file's extension, then by the desktop; empty when
	// neither knows it.
	std::string DetectType(const char* path);

	// Runs argv[0] (looked up in PATH when it has no slash) for real.
	static Run RunProgram(const std::vector<std::string>& argv, int timeoutMs);
	// The full path of a program in PATH, or empty.
	static std::string FindInPath(const char* name);

private:
	Result OpenWithDesktop(const std::string& path, Result result);

	std::function<status_t(const char* path)> fQueryHandler;
	Runner fRunner;
};
