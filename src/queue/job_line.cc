/*
 * Builds the text of a job line and writes it in two steps: WriteJobName first, then WriteJobRest,
 * each going on at the cursor. The line end comes only with the command, so other output between
 * the two would land inside the job's line.
 */
#include "queue/job_line.h"

#include "common/console.h"
#include "common/text.h"

namespace queue {

using common::ColorWrite;
using common::IntToText;
using common::NewLine;
using common::PadLeft;
using common::PadLeftWith;
using common::kAtCursor;
using common::kBlack;
using common::kKeepColour;
using common::kLightCyan;
using common::kLightMagenta;
using common::kLineEnd;
using common::kNothing;
using common::kWhite;

namespace {

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string TwoDigits(int value) { return PadLeftWith(IntToText(value), '0', 2); }

}  // namespace

std::string JobDetails(std::string_view requestor, int64_t size, uint16_t date, uint16_t time) {
  std::string size_text = std::to_string(size);
  // The check keeps the unsigned subtraction from wrapping. Requestor "joe" leaves a width of 12,
  // so size 5 becomes eleven blanks and the digit.
  if (requestor.size() < 15) size_text = PadLeft(size_text, static_cast<uint8_t>(15 - requestor.size()));
  // The month sits in bits 5 to 8, above the day. Time 28832 gives 28832 >> 11 = 14 and 901 & 63 =
  // 5, shown as 14:05.
  int month = (date >> 5) & 15;
  return size_text + "  " + (month >= 1 && month <= 12 ? kMonths[month - 1] : "???") + " " +
         TwoDigits(date & 31) + " " + TwoDigits(time >> 11) + ":" + TwoDigits((time >> 5) & 63) + " ";
}

void WriteJobName(std::string_view name) {
  ColorWrite(kAtCursor, kAtCursor, kLightMagenta, kBlack, std::string(name) + "  ", kNothing);
}

void WriteJobRest(std::string_view requestor, int64_t size, uint16_t date, uint16_t time, std::string_view command) {
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, requestor, kNothing);
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, JobDetails(requestor, size, date, time), kNothing);
  ColorWrite(kAtCursor, kAtCursor, kLightCyan, kBlack, command, kLineEnd);
}

void WriteDeletingJob(std::string_view name) {
  NewLine();
  ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "Deleting Job " + std::string(name), kLineEnd);
  NewLine();
}

}  // namespace queue
