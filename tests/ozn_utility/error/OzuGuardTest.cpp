/*
 * Checks what reaches the error stack when exceptions pass through logging handlers. Inner and
 * Outer run a body inside nested function try blocks, so entries appear from the throw outwards,
 * and Entry matches one of them by name, number and message. ErrorLog or PrintedLog is set up
 * before anything fails. The last test covers the switch that turns logging off and on.
 */
#include "ozn/utility/error/OzuGuard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "support/PrintedLog.h"

namespace ozn {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::StartsWith;

void Inner(const std::function<void()>& body) try { body(); } catch (...) {
    RethrowLogged("Inner");
}

void Outer(const std::function<void()>& body) try { Inner(body); } catch (...) {
    RethrowLogged("Outer");
}

// The message is followed by bracketed fields, so an empty message gives a text that starts with
// ",[".
auto Entry(const char* name, int number, const std::string& message) {
    return FieldsAre(name, number, StartsWith(message + ",["));
}

TEST(Guard, LogsAnAssertionUnderEveryOperationItPasses) {
    const test::ErrorLog log;
    // Read before the throw: the assertion must take exactly the next number, and passing through
    // Inner and Outer must use up no more.
    const int number = OzuException::GetCurrentExceptionNumber() + 1;
    // The throwing statement has to stay on the very next line, because its number is compared
    // below.
    const int line = __LINE__ + 1;
    EXPECT_THROW(Outer([&] { OZN_ASSERT(number < 0); }), OzuRuntimeError);
    ASSERT_THAT(ErrorStackEntries(), ElementsAre(Entry("OzuRuntimeError", number, "number < 0"),
                                                 Entry("Inner", number, ""), Entry("Outer", number, "")));
    EXPECT_THAT(ErrorStackEntries()[0].text, testing::EndsWith("OzuGuardTest.cpp],[" + std::to_string(line) + "]"));
    EXPECT_EQ(OzuException::GetCurrentExceptionNumber(), number);
}

TEST(Guard, TurnsForeignExceptionsIntoRuntimeErrors) {
    const std::vector<int> items(2);
    // Inner turns these into an OzuRuntimeError, whose entry stands where Inner's would, so only
    // Outer adds its name. Indices 2 and -1 lie just past either end of a two-element vector.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[] { throw std::bad_alloc(); }, std::bad_alloc().what()},
        {[] { throw 7; }, "Unknown exception"},
        {[&] { CheckedAt(items, 2); }, "vector"},
        {[&] { CheckedAt(items, -1); }, "vector"},
    };
    for (const auto& [body, message] : cases) {
        const test::ErrorLog log;
        EXPECT_THROW(Outer(body), OzuRuntimeError);
        const int number = OzuException::GetCurrentExceptionNumber();
        EXPECT_THAT(ErrorStackEntries(),
                    ElementsAre(Entry("OzuRuntimeError", number, message), Entry("Outer", number, "")));
    }
}

TEST(Guard, KeepsTheClassAndDataOfAFileException) {
    const test::ErrorLog log;
    try {
        // The percent sign checks that the name is never used as a format string.
        Inner([] { OzaThrowFileException(OzuFileException::endOfFile, "100%s.ozn"); });
        FAIL();
    } catch (const OzuFileException& exception) {
        EXPECT_EQ(exception.GetCause(), 14);
        EXPECT_EQ(exception.GetFileName(), "100%s.ozn");
        EXPECT_THAT(ErrorStackEntries(), ElementsAre(Entry("OzaThrowFileException", 14, "endOfFile"),
                                                     Entry("OzaThrowFileException", 14, "100%s.ozn"),
                                                     Entry("Inner", exception.GetObjectID(), "")));
    }
    for (const int cause : {-1, 15}) {
        // Without this the entries of the round before would remain, and exactly one is expected.
        erClear();
        EXPECT_THROW(OzaThrowFileException(cause), OzuFileException);
        EXPECT_THAT(ErrorStackEntries(), ElementsAre(Entry("OzaThrowFileException", cause, "unknown")));
    }
}

TEST(Guard, PushCaughtDescribesWhatWasCaught) {
    const test::ErrorLog log;
    const std::function<void()> bodies[] = {OzaThrowMemoryException, [] { throw std::logic_error("why"); },
                                            [] { throw 7; }};
    // The stack is not cleared between rounds, so the three entries add up in order. Only the
    // first exception carries a number; the foreign ones are logged with 0.
    for (const auto& body : bodies) {
        try {
            body();
        } catch (...) {
            PushCaught("Step");
        }
    }
    EXPECT_THAT(ErrorStackEntries(),
                ElementsAre(Entry("Step", OzuException::GetCurrentExceptionNumber(), "OzuException"),
                            Entry("Step", 0, "why"), Entry("Step", 0, "Unknown exception")));
}

TEST(ErrorLog, ClearPrintsOnlyWhenActiveAndAlwaysEmptiesTheStack) {
    const test::PrintedLog log;
    // Pushed while logging is active, so that the quiet clear has something to remove without
    // printing it.
    OzuErrorLog::ErrorPush("Earlier", 1, "dropped");
    OzuErrorLog::SetActivatedForNoxInternalUse(false);
    OzuErrorLog::ErrorClear("Quiet", 2, "dropped");
    // Switching the log off must not swallow the exception itself.
    EXPECT_THROW(Outer([] { throw 7; }), OzuRuntimeError);
    EXPECT_TRUE(ErrorStackEntries().empty());
    EXPECT_FALSE(std::filesystem::exists("erutil.stat"));

    OzuErrorLog::SetActivatedForNoxInternalUse(true);
    OzuErrorLog::ErrorClear("Loud", 3, "already removed", "f", 7);
    EXPECT_TRUE(ErrorStackEntries().empty());
    EXPECT_THAT(log.Text(), HasSubstr("already removed,[f],[7]"));
    EXPECT_THAT(log.Text(), testing::Not(HasSubstr("dropped")));
}

}  // namespace
}  // namespace ozn
