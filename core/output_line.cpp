/*
 * Writes text to standard output, flushing at once, and copies lines to the log; PrintLine always
 * logs but prints only on request.
 */
#include "core/output_line.h"

#include <cstdio>

#include "core/log_file.h"
#include "core/text_helpers.h"

void PrintLine(const CString& text, bool toStandardOutput)
{
    if (toStandardOutput)
        PrintUnloggedLine(text);
    LogText(text, LogOutput);
}

void PrintText(const CString& text)
{
    WriteText(stdout, text);
    std::fflush(stdout);
}

void PrintUnloggedLine(const CString& text)
{
    PrintText(text + '\n');
}
