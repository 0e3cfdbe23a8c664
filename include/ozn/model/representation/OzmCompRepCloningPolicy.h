#pragma once

namespace ozn {

/// The options of OzmCompRep::CreateClone.
class OzmCompRepCloningPolicy {
public:
    /// Whether an owner that refers to the original, or to one of its elements, gets a like reference to the clone.
    /// References to attributes are doubled in any case.
    bool IsForCopyReferringElementProperty() const { return m_bCopyReferringElementProperty; }
    void SetIsForCopyReferringElementProperty(bool bCopy) { m_bCopyReferringElementProperty = bCopy; }

private:
    bool m_bCopyReferringElementProperty = false;
};

}  // namespace ozn
