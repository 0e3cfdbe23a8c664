#pragma once

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"

namespace ozn {

/// Walks one element of a representation and all that hangs below it, whatever its kind.
///
/// A B-rep is walked as by an OzmBrepVisitor that visits shared elements once. An element of a kind that
/// representations do not hold is not visited.
class OZN_API OzmCompRepVisitor {
public:
    OzmCompRepVisitor() = default;
    OzmCompRepVisitor(const OzmCompRepVisitor&) = default;
    OzmCompRepVisitor& operator=(const OzmCompRepVisitor&) = default;
    virtual ~OzmCompRepVisitor();

    void DoOperation(OzmElement* pElement);

private:
    class BrepVisitor;

    virtual void OnPreOperation() {}
    /// Answers whether the walk is to go below the element.
    virtual bool OnElementOperation(OzmElement* pElement) = 0;
    /// Not called after a failure.
    virtual void OnPostOperation() {}

    void DoOperationSub(OzmElement* pElement);
    void DoOperationImpl(OzmPolygonVolume* pVolume);
};

}  // namespace ozn
