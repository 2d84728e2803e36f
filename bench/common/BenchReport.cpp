// The table that closes `make bench`: every figure the programs appended to the FigureLog, with
// its goal, the floor beside it and whether the goal was met, on the console and as Markdown.
// Usage: bench_report FIGURES.jsonl REPORT.md. A missed goal is reported, not an error.
#include "bench/common/FigureLog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Bench::Figure;
using Bench::FigureLog;

using Row = std::vector<std::string>;

Row Cells(const Figure& f) {
    const auto met = f.Met();
    return {f.program,
            f.name,
            f.value ? FigureLog::Format(*f.value, f.unit) : "not measured",
            f.goal ? std::string(f.BoundText()) + " " + FigureLog::Format(*f.goal, f.unit) : "",
            f.floor ? f.floorName + ": " + FigureLog::Format(*f.floor, f.floorUnit) : "",
            met ? (*met ? "met" : "MISSED") : (f.goal ? "not measured" : "")};
}

const Row Header = {"program", "figure", "value", "goal", "floor", "met"};

void PrintText(const std::vector<Row>& rows, std::ostream& out) {
    std::vector<size_t> width(Header.size());
    for (size_t i = 0; i < Header.size(); ++i)
        width[i] = Header[i].size();
    for (const Row& r : rows)
        for (size_t i = 0; i < r.size(); ++i)
            width[i] = std::max(width[i], r[i].size());
    auto line = [&](const Row& r) {
        std::string s;
        for (size_t i = 0; i < r.size(); ++i) {
            s += r[i];
            if (i + 1 < r.size()) s += std::string(width[i] - r[i].size() + 2, ' ');
        }
        out << s.substr(0, s.find_last_not_of(' ') + 1) << "\n";
    };
    line(Header);
    Row rule;
    for (size_t w : width)
        rule.push_back(std::string(w, '-'));
    line(rule);
    for (const Row& r : rows)
        line(r);
}

std::string MarkdownCell(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

void PrintMarkdown(const std::vector<Row>& rows, const std::string& summary, std::ostream& out) {
    char when[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    out << "# Benchmark report\n\n`make bench`, " << when << ". " << summary
        << " Each figure is measured against its baseline in the same run; the floor is the least the design "
           "allows, measured in that run too.\n\n";
    auto line = [&](const Row& r) {
        out << "|";
        for (const std::string& c : r)
            out << " " << MarkdownCell(c) << " |";
        out << "\n";
    };
    line(Header);
    out << "|---|---|--:|--:|---|---|\n";
    for (const Row& r : rows)
        line(r);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "bench_report") << " FIGURES.jsonl REPORT.md\n";
        return 2;
    }
    std::vector<Figure> figures;
    std::string error;
    if (!FigureLog::Read(argv[1], figures, error)) {
        std::cerr << "bench_report: " << error << "\n";
        return 1;
    }
    int met = 0, missed = 0, open = 0;
    std::vector<Row> rows;
    for (const Figure& f : figures) {
        const auto m = f.Met();
        if (m)
            ++(*m ? met : missed);
        else if (f.goal)
            ++open;
        rows.push_back(Cells(f));
    }
    std::string summary = std::to_string(figures.size()) + " figures: " + std::to_string(met) + " goals met, " +
                          std::to_string(missed) + " missed";
    if (open) summary += ", " + std::to_string(open) + " not measured";
    summary += ".";

    std::cout << "\n";
    PrintText(rows, std::cout);
    std::cout << "\n" << summary << "\n";
    std::ofstream md(argv[2]);
    PrintMarkdown(rows, summary, md);
    md.close();
    if (!md) {
        std::cerr << "bench_report: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << "The same table: " << argv[2] << "\n";
    return 0;
}
