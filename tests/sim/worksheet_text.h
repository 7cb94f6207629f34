// A worksheet as the stand-in host writes it, taken apart into its blocks
// and their lines, so a scenario can put blocks together and change fields.
#ifndef TESTS_SIM_WORKSHEET_TEXT_H
#define TESTS_SIM_WORKSHEET_TEXT_H

#include <sstream>
#include <string>
#include <vector>

namespace sim {

struct BlockText {
    std::vector<std::string> lines; // from "block" to "end"

    // The value of a line "  KEY = VALUE" whose key is `key`.
    std::string Line(const std::string& key) const {
        const std::string head = "  " + key + " = ";
        for (const std::string& l : lines)
            if (l.compare(0, head.size(), head) == 0) return l.substr(head.size());
        return "";
    }
    static std::string Unquote(const std::string& v) {
        return v.size() >= 2 && v.front() == '"' && v.back() == '"' ? v.substr(1, v.size() - 2) : v;
    }
    std::string ClassName() const { return Unquote(Line("class")); }
    std::string Name() const { return Unquote(Line("name")); }
    void SetClass(const std::string& name) {
        for (std::string& l : lines)
            if (l.compare(0, 10, "  class = ") == 0) l = "  class = \"" + name + "\"";
    }
    void SetName(const std::string& name) {
        for (std::string& l : lines)
            if (l.compare(0, 9, "  name = ") == 0) l = "  name = \"" + name + "\"";
    }
    // The value of field `name` ("  field NAME TYPE = VALUE"); "" when none.
    std::string Field(const std::string& name) const {
        const std::string head = "  field " + name + " ";
        for (const std::string& l : lines) {
            if (l.compare(0, head.size(), head) != 0) continue;
            size_t eq = l.find(" = ");
            return eq == std::string::npos ? "" : l.substr(eq + 3);
        }
        return "";
    }
    // Sets a field the block has; 0 when it has none.
    int SetField(const std::string& name, const std::string& value) {
        const std::string head = "  field " + name + " ";
        for (std::string& l : lines) {
            if (l.compare(0, head.size(), head) != 0) continue;
            size_t eq = l.find(" = ");
            if (eq == std::string::npos) return 0;
            l = l.substr(0, eq + 3) + value;
            return 1;
        }
        return 0;
    }
    std::string Input(int i) const { return Line("input " + std::to_string(i)); }
    void SetInput(int i, const std::string& source) {
        const std::string head = "  input " + std::to_string(i) + " = ";
        for (std::string& l : lines)
            if (l.compare(0, head.size(), head) == 0) l = head + source;
    }
};

struct WorksheetText {
    std::vector<std::string> head;
    std::vector<BlockText> blocks;

    static WorksheetText Parse(const std::string& text) {
        WorksheetText w;
        std::stringstream in(text);
        std::string l;
        BlockText b;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (b.lines.empty() && l != "block") {
                if (!l.empty() && l[0] != ';') w.head.push_back(l);
                continue;
            }
            b.lines.push_back(l);
            if (l == "end") {
                w.blocks.push_back(b);
                b.lines.clear();
            }
        }
        return w;
    }
    std::string Text() const {
        std::string t;
        for (const std::string& l : head)
            t += l + "\n";
        for (const BlockText& b : blocks) {
            t += "\n";
            for (const std::string& l : b.lines)
                t += l + "\n";
        }
        return t;
    }
};

} // namespace sim

#endif
