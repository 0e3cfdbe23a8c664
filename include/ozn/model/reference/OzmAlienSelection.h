#pragma once

#include <string>

#include "ozn/model/element/OzmElement.h"
#include "ozn/model/relation/OzmRUH1ToN.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

/// An object of the calling program that an OzmAlienSelection can stand for. It may be destroyed while bound.
class OZN_API OzmAlienSelectable {
public:
    OzmAlienSelectable() = default;
    OzmAlienSelectable(const OzmAlienSelectable&) = delete;
    OzmAlienSelectable& operator=(const OzmAlienSelectable&) = delete;
    virtual ~OzmAlienSelectable();

    /// Null while unbound. After an undo, ask again.
    OzmAlienSelection* GetSelection() const { return m_pzSelection; }

protected:
    /// The text by which the caller will know the object again after a load.
    virtual std::string OnGetMoniker() = 0;
    virtual void OnPostUnbind(OzmAlienSelection* pzSelection);
    /// Only a bound selection calls this, and a loaded one is not bound: do not write to the archive.
    virtual void OnPreSerializeSelectionContents(OzmArchive& ar);
    virtual void OnTransform(double dTolerance, const double* adMatrix) = 0;
    /// The clone has the moniker, and is unbound.
    virtual void OnPostCreateClone(OzmAlienSelection* pzClone) = 0;

private:
    friend class OzmAlienSelection;

    OzmAlienSelection* m_pzSelection = nullptr;
};

/// An element that stands for something outside the model. Files hold its moniker and properties; the binding to the
/// caller's object is neither stored nor undone. OzmAlienSelectionManager::CreateAlienSelection makes one.
class OZN_API OzmAlienSelection : public OzmElement {
    OZM_DECLARE_CLASS(OzmAlienSelection, OzmElement);

public:
    using ListRUH = OzmRUH1ToN<OzmSmartPtr<OzmAlienSelectionManager, 0>, OzmSmartPtr<OzmAlienSelection, 1>>;

    OzmAlienSelectionManagerPtr GetManager() const;
    /// Joins the end of a manager's list.
    void SetManager(ListRUH* pzRUH);
    /// That of the manager.
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;

    OzuString GetMoniker() const { return m_strMoniker; }
    void SetMoniker(const OzuString& strMoniker);

    OzmAlienSelectable* GetSelectable() const { return m_pzSelectable; }
    /// Replaces the binding and takes the moniker from the object, which must not be bound to another selection.
    void Bind(OzmAlienSelectable* pzSelectable);
    void Unbind();

    void Transform(double dTolerance, const double* adMatrix);
    /// The clone has the moniker, but neither properties nor a binding.
    OzmAlienSelectionPtr CreateCloneInto(const OzmAlienSelectionManagerPtr& pzManager);

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmAlienSelection();
    ~OzmAlienSelection() override;

    void OnDeleteElement() override;

private:
    friend class OzmAlienSelectable;

    void OnHandOverTo(OzmObject& zSuccessor) override;

    OzuString m_strMoniker;
    OzmAlienSelectable* m_pzSelectable = nullptr;
    ListRUH::PairRUH m_zManagerRUH;
};

}  // namespace ozn
