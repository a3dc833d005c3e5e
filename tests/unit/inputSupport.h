// The fixture of the reader tests: feeds the reader a typed line from a string or a script from a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/layout.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "runtime/text.h"
#include "tests/unit/tablesSupport.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

class InputTest : public TablesTest {
protected:
    // The characters the fake console hands out, one typed line after another.
    static inline std::string typed;
    static inline std::size_t typedPos = 0;
    static inline int pumps = 0;

    static int typedChar() { return typedPos < typed.size() ? static_cast<unsigned char>(typed[typedPos++]) : EOF; }
    static void countPump() { pumps++; }

    int (*savedKeyboardChar)() = nullptr;
    void (*savedKeyboardPump)() = nullptr;
    std::filesystem::path dir;
    char scriptName[512] = {0};   // the script named in error reports while one is read

    void SetUp() override {
        TablesTest::SetUp();
        static bool lexerReady = false;
        if (!lexerReady) {
            lexerInstall();
            lexerReady = true;
        }
        savedKeyboardChar = keyboardChar;
        savedKeyboardPump = keyboardPump;
        keyboardChar = typedChar;
        keyboardPump = countPump;
        typed.clear();
        typedPos = 0;
        pumps = 0;
        dir = uniqueTempDir(std::string("koluInputTest_") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        closeInput();
        stopGoal();   // a script left half read leaves its progress line open
        currentScript = nullptr;
        keyboardChar = savedKeyboardChar;
        keyboardPump = savedKeyboardPump;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        consoleText();
        TablesTest::TearDown();
    }

    // Makes s (the console's pending input: one or more lines) the keyboard source.
    void typeLine(const std::string& s) {
        closeInput();   // what the reset before each command does with a line left unfinished
        typed = s;
        typedPos = 0;
        consoleInput(nullptr);
    }

    // Writes a file into the test's own directory and returns its path.
    std::string writeFile(const std::string& name, const std::string& text) {
        std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    // Opens text as the script file name; errors then name the script and its line.
    void openScript(const std::string& name, const std::string& text) {
        std::string path = writeFile(name, text);
        openScriptFile(path.c_str(), static_cast<long>(text.size()));
        // The progress line ends here, so that the error report of a test has a line of its own.
        stopGoal();
        consoleText();
        std::snprintf(scriptName, sizeof scriptName, "%s", name.c_str());
        currentScript = scriptName;
    }

    // Starts a parse of the open source: the first call of nextToken gives the start token.
    void startParse(int start) {
        parseStarting = true;
        startToken = start;
        sp = -1;
        EXPECT_EQ(nextToken(), start);
        EXPECT_EQ(sp, -1) << "the start token pushes nothing";
    }

    // One token, checking that it left exactly one entry on the cell stack, its value.
    int token() {
        int height = sp;
        int t = nextToken();
        EXPECT_EQ(sp, height + 1) << "every token pushes one entry";
        if (sp == height + 1) EXPECT_EQ(top(), yylval);
        return t;
    }

    // The printed form of the token just read, from its code and value.
    static std::string describe(int t) {
        switch (t) {
            case 0: return "<end>";
            case TK_VARID: case TK_CONID: case TK_VAROP: case TK_CONOP:
                return textToStr(snd(yylval));
            case TK_NUMLIT:
                return isInt(yylval) ? std::to_string(intOf(yylval)) : "<number>";
            case TK_STRINGLIT: return std::string("\"") + textToStr(snd(yylval)) + "\"";
            case TK_CHARLIT: return "'" + std::to_string(charOf(yylval)) + "'";
            case TK_SELECTOR: return std::string("#") + textToStr(extText(snd(yylval)));
            case TK_REPEAT: return "<repeat>";
            case TK_COLONCOLON: return "::";
            case TK_DOTDOT: return "..";
            case TK_LARROW: return "<-";
            case TK_RARROW: return "->";
            case TK_IMPLIES: return "=>";
            default: break;
        }
        static const char* const keywords[] = {
            "case", "of", "data", "type", "if", "then", "else", "where", "let", "in", "infix",
            "infixl", "infixr", "primitive", "newtype", "default", "deriving", "do", "class",
            "instance"};
        if (t >= TK_CASE && t <= TK_INSTANCE) return keywords[t - TK_CASE];
        switch (t) {
            case TK_FORALL: return "forall";
            case TK_MODULE: return "module";
            case TK_IMPORT: return "import";
            case TK_HIDING: return "hiding";
            case TK_QUALIFIED: return "qualified";
            case TK_AS: return "as";
            default: break;
        }
        if (t > 0 && t < 256) return std::string(1, static_cast<char>(t));
        return "<" + std::to_string(t) + ">";
    }

    // Every token up to the end of the input, blank-separated. With implicitOpen the first
    // token's column opens a block, as the grammar's rule for a headerless script does.
    std::string tokens(bool implicitOpen = false, int limit = 200) {
        std::string out;
        bool first = true;
        for (int i = 0; i < limit; i++) {
            int t = token();
            if (!out.empty()) out += ' ';
            out += describe(t);
            if (t == 0) break;
            if (first && implicitOpen) pushLayout(tokenColumn);
            first = false;
        }
        return out;
    }

    // The tokens of a typed line (an expression parse).
    std::string lineTokens(const std::string& line) {
        typeLine(line + "\n");
        startParse(TK_EXPR);
        return tokens();
    }

    // The tokens of a script file.
    std::string scriptTokens(const std::string& text, const std::string& name = "t.hs") {
        openScript(name, text);
        startParse(TK_SCRIPT);
        return tokens(true);
    }

    // Runs f, which must end in an ordinary error, and returns the report (without the
    // progress line that an open script may have shown before it).
    template <typename F>
    static std::string reported(F&& f) {
        std::string shown = errorFrom(f);
        std::size_t at = shown.find("ERROR");
        return at == std::string::npos ? shown : shown.substr(at);
    }

    // The error message that reading the tokens of a typed line ends in.
    std::string lineError(const std::string& line) {
        typeLine(line + "\n");
        startParse(TK_EXPR);
        return reported([&] { tokens(); });
    }

    static std::string errorLine(const std::string& message) { return "ERROR: " + message + "\n"; }
};
