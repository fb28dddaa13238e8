/*
 * Runs the caller's workbook read in a child process and carries its result back as one byte
 * string. The child encodes the gathered lists behind a one-byte tag, or sends an error tag
 * followed by the exception's text. The parent first sorts out how the child ended and only then
 * looks at the reply. EncodeTexts and DecodeTexts share one byte layout and must change together.
 */
#include "platform/excel/IsolatedWorkbookReader.h"

#include <cstdint>
#include <cstdio>

#include "platform/isolation/IsolatedRun.h"

namespace {

constexpr char kReplyOk = 'O';
constexpr char kReplyError = 'E';
// Far above any workbook of texts; a longer reply is a broken child.
constexpr std::size_t kReplyLimit = std::size_t{256} << 20;

// Writes the low 32 bits, lowest byte first: 258 becomes the bytes 2, 1, 0, 0.
void PutU32(std::string& out, std::size_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// pos must not lie beyond the end of in, or the unsigned subtraction wraps. On false, pos and
// value are unchanged.
bool GetU32(const std::string& in, std::size_t& pos, std::size_t& value) {
    if (in.size() - pos < 4)
        return false;
    std::uint32_t v = 0;
    // Going through unsigned char keeps a byte of 0x80 or more from sign-extending over the higher
    // bytes.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 4;
    value = v;
    return true;
}

// Layout: tag, number of lists, then per list its count and per text its length and bytes. One
// list holding "ab" takes 1 + 4 + 4 + 4 + 2 = 15 bytes.
std::string EncodeTexts(const WorkbookTexts& texts) {
    std::string out(1, kReplyOk);
    PutU32(out, texts.size());
    for (const auto& list : texts) {
        PutU32(out, list.size());
        for (const std::string& text : list) {
            PutU32(out, text.size());
            out += text;
        }
    }
    return out;
}

// Starts behind the tag, so in must not be empty. On false, texts may already hold some lists.
bool DecodeTexts(const std::string& in, WorkbookTexts& texts) {
    std::size_t pos = 1;
    std::size_t lists = 0;
    if (!GetU32(in, pos, lists))
        return false;
    for (std::size_t l = 0; l < lists; ++l) {
        std::size_t count = 0;
        if (!GetU32(in, pos, count))
            return false;
        std::vector<std::string> list;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t length = 0;
            // GetU32 runs first and moves pos past the length, so the subtraction counts the bytes
            // that follow it.
            if (!GetU32(in, pos, length) || in.size() - pos < length)
                return false;
            list.push_back(in.substr(pos, length));
            pos += length;
        }
        texts.push_back(std::move(list));
    }
    // Left-over bytes also make the reply broken.
    return pos == in.size();
}

}  // namespace

WorkbookTexts ReadWorkbookIsolated(const std::string& fileName,
                                   const std::function<WorkbookTexts(CExcelOperation& excel)>& read,
                                   std::chrono::milliseconds timeLimit) {
    using Reason = CWorkbookReadError::Reason;
    using Outcome = ruviri::isolation::ChildRun::Outcome;
    const std::string what = "Cannot read the workbook " + fileName + ": ";
    const ruviri::isolation::ChildRun run = ruviri::isolation::RunIsolated(
        [&] {
            std::string reply;
            try {
                CExcelOperation excel;
                excel.OpenXls(fileName);
                reply = EncodeTexts(read(excel));
                // The library's own close may fail on a damaged file: the texts are gathered
                // already, and the child's memory goes with it.
            } catch (const std::exception& error) {
                reply.assign(1, kReplyError);
                reply += error.what();
            }
            return reply;
        },
        timeLimit, kReplyLimit, kWorkbookReadMemoryLimit);
    switch (run.outcome) {
        case Outcome::NoChild:
            throw CWorkbookReadError(Reason::NoChild, what + run.error);
        case Outcome::TimedOut: {
            char seconds[32];
            // %g drops trailing zeros: 20000 ms reads "20" and 1500 ms reads "1.5".
            std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(timeLimit.count()) / 1000.0);
            throw CWorkbookReadError(Reason::TimedOut,
                                     what + "the workbook reader did not finish within " + seconds + " s");
        }
        case Outcome::TooLong:
            throw CWorkbookReadError(Reason::Crashed, what + "the workbook reader sent too much");
        case Outcome::Finished:
            break;
    }
    // Finished alone does not mean success, so the status is checked before the reply is believed.
    if (!run.Succeeded())
        throw CWorkbookReadError(Reason::Crashed,
                                 what + "the workbook reader " + ruviri::isolation::DescribeEnd(run.status));
    const std::string& reply = run.reply;
    if (!reply.empty() && reply[0] == kReplyError)
        throw CWorkbookReadError(Reason::CannotOpen, reply.substr(1));
    WorkbookTexts texts;
    if (reply.empty() || reply[0] != kReplyOk || !DecodeTexts(reply, texts))
        throw CWorkbookReadError(Reason::Crashed, what + "the workbook reader sent a broken reply");
    return texts;
}
