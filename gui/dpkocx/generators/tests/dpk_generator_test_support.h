// What the generators' tests share: a statement of a built-in operation
// with its values, and one generator's run over it.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dpk_generators.h"
#include "om_builtin.h"
#include "om_nls.h"
#include "om_parameter.h"

// A value of one formal parameter: a text, a number or an object.
using GeneratorValue = std::variant<std::string, long, NamedObject>;

// A new statement of built-in `id` with the values for the formals named by
// the text ids, in order.
inline ParallelStatement BuiltInStatement(long id, const std::vector<std::pair<long, GeneratorValue>>& values)
{
    BuiltInOperation op(id);
    ParallelStatement s(0);
    s.setOperation(op);
    for (const auto& [nameID, value] : values) {
        FormalParameter formal = op.formalParameter(nlsString(nameID));
        if (const std::string* text = std::get_if<std::string>(&value)) {
            StringParameter p(0);
            p.setFormalParameter(formal);
            p.setValue(*text);
            s.addActualParameter(p);
        } else if (const long* number = std::get_if<long>(&value)) {
            NumberParameter p(*number);
            p.setFormalParameter(formal);
            s.addActualParameter(p);
        } else {
            ObjectParameter p(0);
            p.setFormalParameter(formal);
            p.setObject(std::get<NamedObject>(value));
            s.addActualParameter(p);
        }
    }
    return s;
}

// The text of built-in `id`'s generator (from the table) for `statement`;
// its messages are appended to `messages`.
inline std::string RunGenerator(long id, const ParallelStatement& statement, ObjectMessageList& messages)
{
    BuiltInOperation op(id);
    ActualParameterList list;
    statement.actualParameters(list);
    ActualParameterMap map(op, list);
    std::string text;
    for (const OperationGeneratorEntry& e : kOperationGenerators)
        if (e.builtInID == id)
            text = e.generate(statement, op, map, messages);
    return text;
}
