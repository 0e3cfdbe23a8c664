#pragma once

#include <cstdint>
#include <initializer_list>

#include "ozn/model/element/OzmModel.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmUndoManager.h"

/// Defines the record of a test's own persistent class, declared with OZM_DECLARE_CLASS, in the library "Test".
/// The record is made on first use, so that one test's classes stay out of another's class list.
#define OZN_DEFINE_TEST_CLASS(Class)                                                                                  \
    ::ozn::OzmRuntimeClass* Class::_GetOzmClass() {                                                                   \
        static ::ozn::OzmRuntimeClass record(                                                                         \
            #Class, sizeof(Class), ::ozn::test::kTestSchema, ::ozn::test::kTestLibName, 1,                            \
            [](const ::ozn::OzmLibInfoTable&) { return ::ozn::test::kTestSchema; }, &CreateObject, &_GetOzmBaseClass, \
            &_GetOzmClass);                                                                                           \
        static const ::ozn::OZM_CLASSINIT registration(&record);                                                      \
        return &record;                                                                                               \
    }                                                                                                                 \
    static_assert(true)

namespace ozn::test {

inline constexpr char kTestLibName[] = "Test";
inline constexpr std::uint32_t kTestSchema = 10;

/// A fresh session that knows the library's default classes and the given ones.
class TestModel {
public:
    TestModel(std::initializer_list<OzmRuntimeClass*> classes = {}) {
        OzmRuntimeClassTablePtr table = new OzmRuntimeClassTable;
        OzaRegisterRuntimeClassForOzn(table);
        for (OzmRuntimeClass* record : classes) table->AddRuntimeClass(record);
        m_session = OzmModelSession::CreateModel(table);
    }
    /// With undo on.
    explicit TestModel(int undoCount) : TestModel() {
        Undo().SetUndoCount(undoCount);
        Undo().Enable(true);
    }

    OzmUndoManager& Undo() const { return *m_session->GetUndoManager(); }
    const OzmModelSessionPtr& Session() const { return m_session; }
    OzmModelSession* operator->() const { return m_session.Get(); }
    OzmObjectFamily* Family() const { return m_session->GetObjectFamily(); }
    OzmModelPtr Model() const { return m_session->GetModel(); }

    /// Adds T to the session's classes if need be.
    template <class T>
    OzmSmartPtr<T> Create() const {
        Family()->GetRuntimeClassTable()->AddRuntimeClass(T::_GetOzmClass());
        return OzaCreateObject<T>(Family());
    }

    /// Releases the session.
    void Close() { m_session = nullptr; }

private:
    OzmModelSessionPtr m_session;
};

}  // namespace ozn::test
