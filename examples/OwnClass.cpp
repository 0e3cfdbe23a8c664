// A persistent class of the application's own. It lives in the model, is undone with it, and is stored with it.

#include <ozn/ozn.h>

#include <iostream>

using namespace ozn;

/// An attribute with a field of its own.
class Weld : public OzmAttribute {
    OZM_DECLARE_CLASS(Weld, OzmAttribute);

public:
    double GetLength() const { return m_length; }
    void SetLength(double length) {
        PreChange();  // before every change: this is how undo gets the old state
        m_length = length;
    }

    /// One hook stores and loads, for files and for undo alike.
    void SerializeContents(OzmArchive& ar) override {
        OzmAttribute::SerializeContents(ar);
        ar.IsStoring() ? ar << m_length : ar >> m_length;
    }

private:
    double m_length = 0;
};

namespace {

// Files record the version of each library and the schema of each class. Raise them when the layout changes, and
// tell the layouts apart by OzmArchive::GetObjectSchema.
constexpr std::uint32_t kLibraryVersion = 1;
constexpr std::uint32_t kSchema = 10;

OzmRuntimeClass weldClass(
    "Weld", sizeof(Weld), kSchema, "Workshop", kLibraryVersion, [](const OzmLibInfoTable&) { return kSchema; },
    &Weld::CreateObject, &Weld::_GetOzmBaseClass, &Weld::_GetOzmClass);
const OZM_CLASSINIT weldRegistration(&weldClass);  // lets archives find the class by its name

OzmModelSessionPtr NewSession() {
    const OzmRuntimeClassTablePtr classes = new OzmRuntimeClassTable;
    OzaRegisterRuntimeClassForOzn(classes);
    classes->AddRuntimeClass(&weldClass);  // a session without it skips the welds in a file
    return OzmModelSession::CreateModel(classes);
}

void Serialize(const OzmModelSessionPtr& session, OzuFile& file, OzmArchive::Mode direction) {
    file.Seek(0, OzuFile::FROM_BEGIN);
    OzmDocArchiveMapper mapper;
    OzmArchive archive(&file, direction, &mapper, session->GetObjectFamily());
    session->Serialize(archive);
    archive.Close();
}

}  // namespace

OzmRuntimeClass* Weld::_GetOzmClass() { return &weldClass; }

int main() {
    const OzmModelSessionPtr session = NewSession();
    const OzmSmartPtr<Weld> weld = OzaCreateObject<Weld>(session->GetObjectFamily());
    session->GetAttributeOwner()->AddAttribute(weld);
    weld->SetLength(120);

    session->GetUndoManager()->Enable(true);
    weld->SetLength(80);
    session->GetUndoManager()->Undo();

    OzuMemFile file;
    Serialize(session, file, OzmArchive::STORE);
    const OzmModelSessionPtr other = NewSession();
    Serialize(other, file, OzmArchive::LOAD);

    const OzmSmartPtr<Weld> loaded = other->GetAttributeOwner()->GetFirstAttribute().DynamicCast<Weld>();
    if (!loaded) return 1;
    std::cout << "The loaded weld is " << loaded->GetLength() << " long.\n";
    return loaded->GetLength() == 120 ? 0 : 1;
}
