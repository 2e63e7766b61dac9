// The client folder on Windows. The system reports a program's real path,
// so an EmpirePoker table runs from a copy in an EmpirePoker folder, as on
// Linux; a process cannot replace its own image there, so the first process
// starts the copy and waits for it.
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "client_copy.h"
#include "platform/file_paths.h"
#include "platform/win32_utf16.h"

namespace quorvel::demo {

namespace {

std::string LastError() {
    return std::system_category().message(static_cast<int>(GetLastError()));
}

// What follows the program's name on a command line, read the way the C
// runtime reads that name: up to the closing quote, else to the first blank.
const wchar_t* ArgumentsOf(const wchar_t* line) {
    const wchar_t* p = line;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    return p;
}

void Inheritable(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle && handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

} // namespace

std::string SelfExePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

int RunFromEmpireCopy(const std::string& selfExe, std::string& error) {
    const std::string failed = "cannot run from an EmpirePoker folder:\n  ";
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) {
        error = failed + "no temporary folder: " + LastError();
        return -1;
    }
    // The user's own temporary folder: private to the user already.
    const std::string base = Narrow(std::wstring(temp, length)) + "quorvel-demo";
    std::error_code ec;
    std::filesystem::create_directories(platform::PathFromUtf8(base), ec);
    if (ec) {
        error = failed + "cannot create " + base + ": " + ec.message();
        return -1;
    }
    const std::string copy = CopyIntoEmpireFolder(selfExe, base, error);
    if (copy.empty()) {
        error = failed + error;
        return -1;
    }

    SetEnvironmentVariableW(Widen(kReexecVariable).c_str(), L"1");
    const std::wstring program = Widen(copy);
    std::wstring command = L"\"" + program + L"\"" + ArgumentsOf(GetCommandLineW());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    Inheritable(STD_INPUT_HANDLE);
    Inheritable(STD_OUTPUT_HANDLE);
    Inheritable(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process)) {
        error = failed + "cannot run " + copy + ": " + LastError();
        return -1;
    }
    // The copy ends with this process, however this one ends: a caller that
    // stops the table it started stops the window too.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits) ||
            !AssignProcessToJobObject(job, process.hProcess)) {
            // Inside a job that allows no other (before Windows 8): run without.
            CloseHandle(job);
        }
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

} // namespace quorvel::demo
