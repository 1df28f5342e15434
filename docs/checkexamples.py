#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Solvane developers
#
# SPDX-License-Identifier: MIT

"""Writes every C++ example of the documentation as a source file of its own.

The examples are the ```cpp blocks of Markdown files and the @code blocks
(or \\code) of the public headers. Each becomes one translation unit in the
output directory; the build compiles them against the library, so an example
that does not compile fails the build with the compiler's message at the
example's own line (each source carries #line directives).

Where an example goes (docs/design-notes.md explains the rule):
- A marker right before the block says it: an HTML comment on the line(s)
  before the fence or before @code, which neither Markdown nor Doxygen shows:
      <!-- example: at file scope -->
      <!-- example: in a function -->
      <!-- example: in a QWidget member function -->   (any Qt class name)
      <!-- example: not compiled: <reason> -->
  optionally followed by "; given <C++ declarations>", the names the prose
  around the example says exist ("in a widget's paint event, with a text
  ..."). In a function they are members of the class the example runs in;
  at file scope they come before the example.
- Without a marker, an example whose first line of code (past comments and
  preprocessor lines) starts a class, namespace or template, or defines a
  function of a class (Window::exportAll() {...}), is compiled at file scope;
  any other is a function body. Preprocessor lines at the top of a function
  body (its #include lines) are moved to file scope.

Every source starts with #include "examples_prelude.h", which the build
writes: the Qt classes around the examples and every public header of the
library, as a source of an application that uses them would include.
A marker that is not right before a block, an unknown marker and a Markdown
fence without a language are errors.

Usage: checkexamples.py <output directory> <file>...
Prints the sources written, one a line. Stale sources of blocks that are gone
are removed; a source whose text did not change is not touched.
"""
import re
import sys
from pathlib import Path

CPP_LANGUAGES = {"cpp", "c++", "cxx"}
FENCE = re.compile(r"^(\s*)(`{3,}|~{3,})\s*([\w+-]*)")
DOXYGEN_CODE = re.compile(r"^[@\\]code(?:\{\.?([\w+-]+)\})?\s*$")
DOXYGEN_ENDCODE = re.compile(r"^[@\\]endcode\s*$")
# The text of a line of a /** */ or /// comment, past its leading "*".
COMMENT_LINE = re.compile(r"^\s*(?:\*|///) ?(.*)$")
MARKER = re.compile(r"<!--\s*example:\s*(.*?)\s*-->", re.S)
FUNCTION_SCOPE = re.compile(r"^in a function$")
MEMBER_SCOPE = re.compile(r"^in an? (\w+) member function$")
# A first line of code that only makes sense at file scope: a class, a
# namespace, a template, or the head of a member function definition (a
# qualified name and its parameters, with no ; or = that would make it a
# call or a declaration statement).
FILE_SCOPE_START = re.compile(
    r"^(?:class|struct|namespace|template|enum|using namespace)\b"
    r"|^(?:[\w:<>*&]+\s+)*~?\w+::~?\w+\s*\([^;=]*$")


class ExampleError(Exception):
    pass


class Block:
    def __init__(self, path, line, lines, marker, marker_line):
        self.path = path          # the file the example is in
        self.line = line          # the line of its first line of code
        self.lines = lines        # its text
        self.marker = marker      # the marker's text, or None
        self.marker_line = marker_line

    def where(self, line=None):
        return "%s:%d" % (self.path, self.line if line is None else line)


def marker_before(texts, index):
    """The marker that ends on the line before texts[index], and its line."""
    end = index - 1
    if end < 0 or not texts[end].rstrip().endswith("-->"):
        return None, None
    start = end
    while start >= 0 and "<!--" not in texts[start]:
        start -= 1
    if start < 0:
        return None, None
    match = MARKER.search("\n".join(texts[start:end + 1]))
    if not match:
        return None, None
    return match.group(1), start + 1


def check_markers_used(path, texts, blocks):
    """A marker that is not right before a block would be ignored: fail."""
    used = {block.marker_line for block in blocks}
    for number, text in enumerate(texts, 1):
        if text is not None and text.lstrip().startswith("<!-- example:") and number not in used:
            raise ExampleError("%s:%d: example marker not right before a code block" % (path, number))


def markdown_blocks(path):
    texts = path.read_text(encoding="utf-8").splitlines()
    blocks = list(_markdown_blocks(path, texts))
    check_markers_used(path, texts, blocks)
    return blocks


def _markdown_blocks(path, texts):
    index = 0
    while index < len(texts):
        match = FENCE.match(texts[index])
        if not match:
            index += 1
            continue
        fence, language = match.group(2), match.group(3).lower()
        start = index
        index += 1
        while index < len(texts) and not texts[index].strip().startswith(fence):
            index += 1
        if index == len(texts):
            raise ExampleError("%s:%d: code block without its closing fence" % (path, start + 1))
        if not language:
            raise ExampleError("%s:%d: code block without a language: name it (cpp, sh, ...)" % (path, start + 1))
        if language in CPP_LANGUAGES:
            marker, marker_line = marker_before(texts, start)
            yield Block(path, start + 2, texts[start + 1:index], marker, marker_line)
        index += 1


def header_blocks(path):
    # Only comment lines can hold documentation; the others are None, so that
    # the indices remain the file's line numbers. The code keeps its columns:
    # the comment's leading "*" becomes blanks.
    matches = [COMMENT_LINE.match(line) for line in path.read_text(encoding="utf-8").splitlines()]
    texts = [match.group(1) if match else None for match in matches]
    padded = [" " * match.start(1) + match.group(1) if match else None for match in matches]
    blocks = list(_header_blocks(path, texts, padded))
    check_markers_used(path, texts, blocks)
    return blocks


def _header_blocks(path, texts, padded):
    index = 0
    while index < len(texts):
        text = texts[index]
        match = DOXYGEN_CODE.match(text.strip()) if text is not None else None
        if not match:
            index += 1
            continue
        start = index
        index += 1
        while index < len(texts) and not (texts[index] is not None and DOXYGEN_ENDCODE.match(texts[index].strip())):
            if texts[index] is None:
                raise ExampleError("%s:%d: @code block without its @endcode" % (path, start + 1))
            index += 1
        if index == len(texts):
            raise ExampleError("%s:%d: @code block without its @endcode" % (path, start + 1))
        language = (match.group(1) or "cpp").lower()
        if language in CPP_LANGUAGES:
            marker, marker_line = marker_before([t or "" for t in texts], start)
            yield Block(path, start + 2, padded[start + 1:index], marker, marker_line)
        index += 1


def is_preprocessor(line):
    return line.lstrip().startswith("#")


def is_code(line):
    stripped = line.strip()
    return bool(stripped) and not stripped.startswith("//") and not is_preprocessor(line)


def line_directive(line, path):
    return '#line %d "%s"' % (line, path)


def parse_marker(block):
    """Returns (scope, base class, given declarations, their line); scope is
    None for a block that is not compiled."""
    if block.marker is None:
        first = next((line for line in block.lines if is_code(line)), "")
        return ("file" if FILE_SCOPE_START.match(first.strip()) or not first else "function"), None, "", None
    text, _, given = block.marker.partition(";")
    text = " ".join(text.split())
    given = given.strip()
    if given:
        if not re.match(r"given\s", given):
            raise ExampleError("%s: the marker's second part must start with \"given\", not \"%s\""
                               % (block.where(block.marker_line), given))
        given = given[len("given"):].strip()
    # The line the declarations start on, for the compiler's messages.
    given_line = block.marker_line + block.marker[:block.marker.rfind(given)].count("\n") if given else None
    if text.startswith("not compiled"):
        if not text[len("not compiled"):].lstrip(":").strip():
            raise ExampleError("%s: say why the example is not compiled: <!-- example: not compiled: reason -->"
                               % block.where(block.marker_line))
        return None, None, "", None
    if text == "at file scope":
        return "file", None, given, given_line
    if FUNCTION_SCOPE.match(text):
        return "function", None, given, given_line
    member = MEMBER_SCOPE.match(text)
    if member:
        return "function", member.group(1), given, given_line
    raise ExampleError("%s: unknown example marker \"%s\"; use \"at file scope\", \"in a function\", "
                       "\"in a QWidget member function\" or \"not compiled: reason\""
                       % (block.where(block.marker_line), text))


def translation_unit(block, source_path):
    scope, base, given, given_line = parse_marker(block)
    if scope is None:
        return None
    out = ["// Generated by docs/checkexamples.py from %s: edit the example there." % block.where(),
           '#include "examples_prelude.h"']
    lines = list(block.lines)
    if scope == "file":
        if given:
            out += [line_directive(given_line, source_path), given]
        out.append(line_directive(block.line, source_path))
        out += lines
        return "\n".join(out) + "\n"

    # A function body: its leading preprocessor lines go to file scope.
    head = 0
    while head < len(lines) and not is_code(lines[head]):
        head += 1
    if head:
        out.append(line_directive(block.line, source_path))
        out += lines[:head]
    inherits = " : public %s" % base if base else ""
    out.append("class Example%s" % inherits)
    out.append("{")
    out.append("public:")
    if given:
        out += [line_directive(given_line, source_path), given]
    out.append("    void example();")
    out.append("};")
    out.append("void Example::example()")
    out.append("{")
    out.append(line_directive(block.line + head, source_path))
    out += lines[head:]
    out.append("}")
    return "\n".join(out) + "\n"


def main():
    output = Path(sys.argv[1])
    output.mkdir(parents=True, exist_ok=True)
    written = set()
    try:
        for name in sys.argv[2:]:
            path = Path(name).resolve()
            blocks = markdown_blocks(path) if path.suffix == ".md" else header_blocks(path)
            for block in blocks:
                text = translation_unit(block, path)
                if text is None:
                    continue
                source = output / ("%s.%d.cpp" % (path.name, block.line))
                if not source.exists() or source.read_text(encoding="utf-8") != text:
                    source.write_text(text, encoding="utf-8")
                written.add(source)
    except ExampleError as error:
        print(error, file=sys.stderr)
        return 1
    for stale in output.glob("*.cpp"):
        if stale not in written:
            stale.unlink()
    for source in sorted(written):
        print(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
