#pragma once
// The script host's interpreter side, for the script host's own files and
// its tests: interpreter objects, conversions and error texts.

#include <string>
#include <vector>

#include "python.h"
#include "script_host.h"

// Evaluates an expression in __main__ of the running interpreter and gives
// the object itself; errors as ScriptHost::Evaluate.
pybind11::object EvaluateObject(const std::string& expression, const std::string& filename = "<string>");

// Calls fn with the arguments (an empty handle gives the integer -1 without
// a call) and converts its result as ScriptHost::CallScript does.
ScriptValue CallObject(const pybind11::handle& fn, const std::vector<ScriptArg>& args);

// Clears `out` and appends str() of every element; EScriptError
// "the python object is not a list" for anything but a list.
void ListToStrings(const pybind11::handle& list, std::vector<std::string>& out);

// The text an exception becomes in the host: "<class>: <value>", just the
// class when str(value) is empty; a syntax error gives
// "<class>: <msg> (line <n>, offset <n>): '<text line>'".
std::string FormatScriptError(const pybind11::handle& value);

// For an error that left a script's event handler: prints it with its
// traceback to sys.stderr and hands its text to the window's ShowError.
void ReportHandlerError(pybind11::error_already_set& error);
