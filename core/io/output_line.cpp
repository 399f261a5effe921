/*
 * Standard-output writers: PrintLine adds a line end, prints optionally and always logs; the other
 * two only print.
 */
#include "core/io/output_line.h"

#include <cstdio>

#include "core/io/log_file.h"
#include "core/io/text_helpers.h"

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
