// The runs that show or judge the files as bytes: -x (the byte verdict, or
// the viewer opening in the byte view with the lines loaded only when X
// asks for them), and, for the lines' viewer, the rule that opens binary
// files in the byte view and the bytes taken when X first asks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "compare/codepages.h"
#include "driver/byte_files.h"
#include "driver/options.h"
#include "driver/run.h"
#include "linestore/records.h"

// A run under -x from the loads on: both files' bytes taken (each with its
// progress line), then the byte verdict (identical only when every byte
// is), and when they differ and a terminal can show them, the viewer in the
// byte view.
TRunEnd RunHex(const TOptions& options, const std::string& name1, const std::string& name2,
               bool oneFile, const TCodePages& codePages);

// Whether a line list's first 64 KiB of text hold a NUL byte.
bool LinesLookBinary(TRecordList& list);

// The bytes of both files for the lines' viewer, taken when first asked:
// only regular files (what came from standard input or a pipe is gone).
struct TLaterBytes {
  const std::string& Name1;
  const std::string& Name2;
  std::unique_ptr<TByteFile> File1;
  std::unique_ptr<TByteFile> File2;
};

// What the viewer calls for them; the holder must outlive the viewer.
std::function<bool(TBytes&, TBytes&)> BytesWhenAsked(TLaterBytes& later);
