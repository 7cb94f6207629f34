// The blocks of the example worksheets, taken and changed for a test: the
// worksheets a user starts from, with the fields a case sets.
#ifndef TESTS_COMMON_EXAMPLE_WORKSHEET_H
#define TESTS_COMMON_EXAMPLE_WORKSHEET_H

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace telviotest {

inline std::string ReadExample(const std::string& file) {
    std::ifstream in(std::string(TELVIO_EXAMPLES) + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A worksheet: its head, then its blocks, each its lines from "block" to
// "end".
struct Worksheet {
    std::vector<std::string> head;
    std::vector<std::vector<std::string>> blocks;

    static std::string NameOf(const std::vector<std::string>& block) {
        for (const std::string& l : block)
            if (l.rfind("  name = \"", 0) == 0) return l.substr(10, l.size() - 11);
        return "";
    }
    std::vector<std::string>* Find(const std::string& name) {
        for (auto& b : blocks)
            if (NameOf(b) == name) return &b;
        return nullptr;
    }
    // The named blocks of an example worksheet, in its order.
    static Worksheet Of(const std::string& file, const std::vector<std::string>& names) {
        return Read(file, &names);
    }
    // Every block of an example worksheet.
    static Worksheet Whole(const std::string& file) { return Read(file, nullptr); }
    // The blocks of an example worksheet named in `names`, every one without.
    static Worksheet Read(const std::string& file, const std::vector<std::string>* names) {
        Worksheet w;
        std::vector<std::string> block;
        for (const std::string& l : SplitLines(ReadExample(file))) {
            if (block.empty() && l != "block") {
                if (l.rfind(";", 0) != 0) w.head.push_back(l);
                continue;
            }
            block.push_back(l);
            if (l != "end") continue;
            if (!names || std::find(names->begin(), names->end(), NameOf(block)) != names->end())
                w.blocks.push_back(block);
            block.clear();
        }
        return w;
    }
    void Add(const Worksheet& other) {
        for (const auto& b : other.blocks)
            blocks.push_back(b);
    }
    // A line of the block whose text up to " = " is `key` gets `value`;
    // a missing one is added before "end".
    void Set(const std::string& name, const std::string& key, const std::string& value) {
        std::vector<std::string>* b = Find(name);
        ASSERT_NE(nullptr, b) << name;
        for (std::string& l : *b)
            if (l.rfind(key + " = ", 0) == 0) {
                l = key + " = " + value;
                return;
            }
        b->insert(b->end() - 1, key + " = " + value);
    }
    // A field whose type the example gives.
    void Field(const std::string& name, const std::string& field, const std::string& value) {
        std::vector<std::string>* b = Find(name);
        ASSERT_NE(nullptr, b) << name;
        const std::string start = "  field " + field + " ";
        for (std::string& l : *b)
            if (l.rfind(start, 0) == 0 && l.find(" = ") != std::string::npos) {
                l = l.substr(0, l.find(" = ")) + " = " + value;
                return;
            }
        FAIL() << name << " has no field " << field;
    }
    // Every block continues after a failure without a wait.
    void ContinueAfterFailures() {
        for (auto& b : blocks) {
            std::string name = NameOf(b);
            Field(name, "Error_Stop", "0");
            Field(name, "Error_Wait_Min", "0");
        }
    }
    std::string Text() const {
        std::string text;
        for (const std::string& l : head)
            text += l + "\n";
        for (const auto& b : blocks) {
            for (const std::string& l : b)
                text += l + "\n";
            text += "\n";
        }
        return text;
    }
};

} // namespace telviotest

#endif
