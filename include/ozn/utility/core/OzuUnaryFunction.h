#pragma once

namespace ozn {

/// The base of the filters that callers pass to the library.
template <class Argument, class Result>
class OzuUnaryFunction {
public:
    using argument_type = Argument;
    using result_type = Result;

    virtual ~OzuUnaryFunction() = default;
    virtual Result operator()(Argument argument) = 0;
};

}  // namespace ozn
