/*
 * Translates between three ways of naming a failure: errno values become status codes, and status
 * codes become English text. The two functions share no state and can be chained: ENOSPC gives
 * B_DEVICE_FULL, which reads "No space left on device". Both end in a default, so a value without
 * a case still gets an answer.
 */
#include "Errors.h"

#include <cerrno>

// Returns string literals, so the result is never null, stays valid for the whole run and must not
// be freed. Two codes with the same value would not compile here, which keeps the codes listed
// distinct.
const char* status_text(int32_t status)
{
	switch (status) {
		case B_OK: return "No error";
		case B_ERROR: return "General error";
		case B_NO_MEMORY: return "Out of memory";
		case B_IO_ERROR: return "I/O error";
		case B_PERMISSION_DENIED: return "Permission denied";
		case B_BAD_INDEX: return "Index not in range for the data set";
		case B_BAD_TYPE: return "Bad argument type passed to function";
		case B_BAD_VALUE: return "Invalid argument";
		case B_MISMATCHED_VALUES: return "Mismatched values passed to function";
		case B_NAME_NOT_FOUND: return "Name not found";
		case B_NAME_IN_USE: return "Name in use";
		case B_TIMED_OUT: return "Operation timed out";
		case B_INTERRUPTED: return "Interrupted system call";
		case B_WOULD_BLOCK: return "Operation would block";
		case B_CANCELED: return "Operation canceled";
		case B_NO_INIT: return "Initialization failed";
		case B_BUSY: return "Device/File/Resource busy";
		case B_NOT_ALLOWED: return "Operation not allowed";
		case B_BAD_DATA: return "Bad data";
		case B_DONT_DO_THAT: return "No, don't do that";
		// Has a text of its own beside B_UNSUPPORTED below, the code that status_from_errno()
		// gives for ENOTSUP.
		case B_NOT_SUPPORTED: return "Operation not supported";
		case B_BUFFER_OVERFLOW: return "Buffer overflow";
		case B_BAD_PORT_ID: return "Bad port ID";
		case B_BAD_TEAM_ID: return "Bad team ID";
		case B_FILE_ERROR: return "Bad file descriptor";
		case B_FILE_EXISTS: return "File or directory already exists";
		case B_ENTRY_NOT_FOUND: return "Entry not found";
		case B_NAME_TOO_LONG: return "Name too long";
		case B_NOT_A_DIRECTORY: return "Not a directory";
		case B_DIRECTORY_NOT_EMPTY: return "Directory not empty";
		case B_DEVICE_FULL: return "No space left on device";
		case B_READ_ONLY_DEVICE: return "Read-only file system";
		case B_IS_A_DIRECTORY: return "Is a directory";
		case B_NO_MORE_FDS: return "Too many open files";
		case B_CROSS_DEVICE_LINK: return "Cross-device link";
		case B_LINK_LIMIT: return "Too many symbolic links";
		case B_BUSTED_PIPE: return "Broken pipe";
		case B_UNSUPPORTED: return "Operation not supported by the file system";
		case B_PARTITION_TOO_SMALL: return "Partition too small";
		case B_DUPLICATE_REPLY: return "Duplicate reply";
		case B_NO_REPLY: return "No reply";
		case B_BAD_REPLY: return "Bad reply";
		case B_BAD_HANDLER: return "Bad handler";
		case B_ALREADY_RUNNING: return "Application already running";
		case B_LAUNCH_FAILED: return "Launch failed";
		case B_AMBIGUOUS_APP_LAUNCH: return "Ambiguous application launch";
		case B_UNKNOWN_MIME_TYPE: return "Unknown MIME type";
		case B_BAD_SCRIPT_SYNTAX: return "Bad script syntax";
		case B_LAUNCH_FAILED_NO_RESOLVE_LINK: return "Could not resolve a link";
		case B_LAUNCH_FAILED_EXECUTABLE: return "File is not executable";
		case B_LAUNCH_FAILED_APP_NOT_FOUND: return "Application could not be found";
		case B_LAUNCH_FAILED_APP_IN_TRASH: return "Application is in the trash";
		case B_LAUNCH_FAILED_NO_PREFERRED_APP: return "There is no preferred application for this type of file";
		case B_LAUNCH_FAILED_FILES_APP_NOT_FOUND: return "The application that handles this file could not be found";
		case B_BAD_MIME_SNIFFER_RULE: return "Bad sniffer rule";
		case B_NOT_A_MESSAGE: return "Data is not a message";
		case B_SHUTDOWN_CANCELLED: return "Shutdown cancelled";
		case B_SHUTTING_DOWN: return "Shutting down";
		case B_NO_TRAY: return "No system tray is available";
		default: return "Unknown error";
	}
}

// Expects a positive errno value, saved before another library call can overwrite it. A negated
// one such as -ENOENT matches no case and ends as B_ERROR. Several errno values share a status, so
// the original number cannot be recovered from the result.
int32_t status_from_errno(int error)
{
	switch (error) {
		case 0: return B_OK;
		case ENOMEM: return B_NO_MEMORY;
		case EIO: return B_IO_ERROR;
		case EACCES:
		case EPERM: return B_PERMISSION_DENIED;
		case EINVAL: return B_BAD_VALUE;
		case ETIMEDOUT: return B_TIMED_OUT;
		case EINTR: return B_INTERRUPTED;
		// On Linux EWOULDBLOCK is the same number as EAGAIN; a case of its own would be a
		// duplicate and fail to compile there.
		case EAGAIN: return B_WOULD_BLOCK;
		case EBUSY: return B_BUSY;
		case EBADF: return B_FILE_ERROR;
		case EEXIST: return B_FILE_EXISTS;
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case ENAMETOOLONG: return B_NAME_TOO_LONG;
		case ENOTDIR: return B_NOT_A_DIRECTORY;
		case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
		case ENOSPC:
		// An exhausted disk quota counts as a full device, though the disk itself may have room.
		case EDQUOT: return B_DEVICE_FULL;
		case EROFS: return B_READ_ONLY_DEVICE;
		case EISDIR: return B_IS_A_DIRECTORY;
		// EMFILE is the limit of the process, ENFILE that of the whole system; callers see no
		// difference.
		case EMFILE:
		case ENFILE: return B_NO_MORE_FDS;
		case EXDEV: return B_CROSS_DEVICE_LINK;
		case ELOOP: return B_LINK_LIMIT;
		case EPIPE: return B_BUSTED_PIPE;
		case ENOTSUP: return B_UNSUPPORTED;
		// Linux reports a missing extended attribute with ENODATA, so an absent attribute looks
		// like an absent file to the caller.
		case ENODATA: return B_ENTRY_NOT_FOUND;
		case E2BIG:
		// ERANGE is what Linux calls such as getxattr return when the caller's buffer is too
		// small.
		case ERANGE: return B_BUFFER_OVERFLOW;
		default: return B_ERROR;
	}
}
