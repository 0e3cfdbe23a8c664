#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/archive/OzmArchiveBase.h"
#include "ozn/model/archive/OzmArchiveMapper.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/support/Vector.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuEndianControl.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

class ECoord3;
class EMatrix4;
class OzmGenericRUHListSpares;
class EVector3;
template <class Count>
class OzmBasicArchiveSizeBlock;

/// Stores values and graphs of persistent objects in a file, or loads them from it.
///
/// With a mapper it is a document: the constructor writes or reads a header, and a top object takes along everything
/// it holds by counted links. First come the contents of all those objects, then their relations. A document does not
/// say in which SerializeMode it was written; give the reader the writer's. Without a mapper the archive is a bare
/// stream of values. After a failure it must not be used further.
class OZN_API OzmArchive : public OzmArchiveBase, private OzuEndianControl {
public:
    enum SerializeMode : std::uint32_t {
        DERIVED_CLASS_MODE = 1,   ///< The objects' ...ForDerivedProject hooks are stored too.
        OZN_COMPATIBLE_MODE = 2,  ///< They are not.
    };
    using DelayedFunction = void (*)(void* pTarget, OzmArchive& ar);
    using KeepAliveList = std::vector<std::shared_ptr<const void>>;
    using ReplacedObjectMap = std::unordered_map<const OzmObjectHeader*, OzmObject*>;
    class TrialSerializationHelper;

    /// `zLibInfoTable` names the libraries whose classes are stored and the versions to write them for; when empty,
    /// those of the family at their latest. It and `bCompress` only matter when storing a document.
    OzmArchive(OzuFile* pzFile, std::uint32_t nMode, OzmArchiveMapper* pzMapper = nullptr,
               OzmObjectFamily* pzFamily = nullptr, SerializeMode eSerializeMode = OZN_COMPATIBLE_MODE,
               const OzmLibInfoTable& zLibInfoTable = {}, std::int32_t nBufferSize = DEFAULT_BUFFER_SIZE,
               bool bCompress = false);
    virtual ~OzmArchive();

    // ---- State ----

    bool IsDerivedClassMode() const { return m_eSerializeMode == DERIVED_CLASS_MODE; }
    bool IsOznCompatibleMode() const { return m_eSerializeMode == OZN_COMPATIBLE_MODE; }
    bool IsSavingAsLittleEndian() const { return true; }
    bool IsLoadingAsLittleEndian() const { return m_bLoadLittleEndian; }
    bool IsLoading32bit() const { return m_bLoading32bit; }
    bool IsCompressData() const { return m_bCompressInForce; }
    /// Puts the constructor's compress flag in force. A document does so by itself, within its header.
    void StartToApplayCompressSetting() { m_bCompressInForce = m_bCompress; }
    bool IsSerializeContentsPhase() const { return m_bSerializeContentsPhase; }
    std::uint32_t GetRootObjectCount() const { return m_nRootObjectCount; }
    std::int32_t GetRecursiveNestCount() const { return m_nRecursiveNestCount; }
    OzmModelSession* GetModelSession() const;

    const OzmLibInfoTable& GetLibInfoTable() const { return m_zTargetLibInfoTable; }
    /// 0 without a mapper.
    std::uint32_t GetOznLibVersion() const { return m_nOznLibVersion; }
    /// The class's schema in the class table: 0 when it is not listed, and in undo archives.
    std::uint32_t GetObjectSchema(const OzmRuntimeClass* pzClass) const;
    /// The number by which a class tells its layouts apart: 6 in current files, 4 in the oldest, 0 as above.
    std::uint32_t SchemaMajor(const OzmRuntimeClass* pzClass) const {
        return (GetObjectSchema(pzClass) & 0x7FFFFFFF) / 10;
    }
    /// Writes or reads the class table, unless that is done.
    void PrepareAllClassInfo();

    // ---- Values ----
    // While compression is in force, an integer of two bytes or more takes one byte if it is 0 to 254.

    OzmArchive& operator<<(bool b) { return PutFixed(static_cast<std::uint8_t>(b)); }
    OzmArchive& operator<<(char c) { return PutFixed(c); }
    OzmArchive& operator<<(std::int8_t n) { return PutFixed(n); }
    OzmArchive& operator<<(std::uint8_t n) { return PutFixed(n); }
    OzmArchive& operator<<(std::int16_t n) { return PutInteger(n); }
    OzmArchive& operator<<(std::uint16_t n) { return PutInteger(n); }
    OzmArchive& operator<<(std::int32_t n) { return PutInteger(n); }
    OzmArchive& operator<<(std::uint32_t n) { return PutInteger(n); }
    OzmArchive& operator<<(std::int64_t n) { return PutInteger(n); }
    OzmArchive& operator<<(std::uint64_t n) { return PutInteger(n); }
    OzmArchive& operator<<(float f) { return PutFixed(f); }
    OzmArchive& operator<<(double d) { return PutFixed(d); }
    /// A silent conversion would decide the stored width. Cast to one of the types above.
    template <class T>
    requires std::is_scalar_v<T> OzmArchive& operator<<(T) = delete;

    /// The same bytes as `<<` for each integer in turn, with one check for room: for the fields of a record.
    template <std::integral... T>
    requires((sizeof(T) > 1) && ...) OzmArchive& WriteIntegers(T... values) {
        unsigned char* p = Reserve(((1 + sizeof(T)) + ...));
        const bool bCompress = m_bCompressInForce;
        ((p = Encode(p, values, bCompress)), ...);
        m_pCursor = p;
        return *this;
    }

    OzmArchive& operator>>(bool& b) {
        b = *Take(1) != 0;
        return *this;
    }
    OzmArchive& operator>>(char& c) { return GetFixed(c); }
    OzmArchive& operator>>(std::int8_t& n) { return GetFixed(n); }
    OzmArchive& operator>>(std::uint8_t& n) { return GetFixed(n); }
    OzmArchive& operator>>(std::int16_t& n) { return GetInteger(n); }
    OzmArchive& operator>>(std::uint16_t& n) { return GetInteger(n); }
    OzmArchive& operator>>(std::int32_t& n) { return GetInteger(n); }
    OzmArchive& operator>>(std::uint32_t& n) { return GetInteger(n); }
    OzmArchive& operator>>(std::int64_t& n) { return GetInteger(n); }
    OzmArchive& operator>>(std::uint64_t& n) { return GetInteger(n); }
    OzmArchive& operator>>(float& f) { return GetFixed(f); }
    OzmArchive& operator>>(double& d) { return GetFixed(d); }

    OzmArchive& WriteSerializeSize_t(std::size_t n) { return PutInteger(n); }
    OzmArchive& ReadSerializeSize_t(std::size_t& n) { return GetInteger(n); }
    OzmArchive& WriteSerializeIntptr_t(std::intptr_t n) { return PutInteger(n); }
    OzmArchive& ReadSerializeIntptr_t(std::intptr_t& n) { return GetInteger(n); }

    /// `ar >> value` as an expression.
    template <class T>
    T ReadValue() {
        T value{};
        *this >> value;
        return value;
    }

    /// Copies `nCount` bytes between the files' positions. Throws endOfFile when the source has fewer.
    static void CopyFileBytes(OzuFile* pzDestination, OzuFile* pzSource, std::uint64_t nCount);

    // ---- Runs ----
    // A count from a file never sizes an allocation: vectors grow as their items arrive, so a false count ends in
    // endOfFile.

    /// Reads a count stored as `Count`. A negative one throws the archive exception generic.
    template <std::integral Count>
    std::uint64_t ReadCount() {
        const auto nCount = ReadValue<Count>();
        if constexpr (std::is_signed_v<Count>) {
            if (nCount < 0) Fail();
        }
        return static_cast<std::uint64_t>(nCount);
    }

    /// Replaces the vector's content by `nCount` items, each filled in by `readItem(T&)`.
    template <class T, class ReadItem>
    void ReadRun(std::vector<T>& zItems, std::uint64_t nCount, ReadItem readItem) {
        GrowAsRead(zItems, nCount, [&](T* pItems, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) readItem(pItems[i]);
        });
    }

    /// The same, reading each item with `>>`.
    template <class T>
    void ReadRun(std::vector<T>& zItems, std::uint64_t nCount) {
        ReadRun(zItems, nCount, [this](T& item) { *this >> item; });
    }

    /// Numbers in bulk, at full width whether or not the archive compresses, and with no count. The items are
    /// `Number`s, or records made of nothing else: `WriteArray<float>(points.data(), points.size())`.
    template <class Number, class T>
    void WriteArray(const T* pItems, std::size_t nCount) {
        static_assert(kIsMadeOf<Number, T>);
        Write(pItems, nCount * sizeof(T));
    }

    template <class Number, class T>
    void ReadArray(T* pItems, std::size_t nCount) {
        static_assert(kIsMadeOf<Number, T>);
        ReadNumbers(pItems, nCount * sizeof(T), sizeof(Number));
    }

    /// Replaces the vector's content.
    template <class Number, class T>
    void ReadArray(std::vector<T>& zItems, std::uint64_t nCount) {
        GrowAsRead(zItems, nCount, [this](T* pItems, std::size_t n) { ReadArray<Number>(pItems, n); });
    }

    /// Runs `writeItems()`, which returns how many items it wrote, and stores that number as a `Count` in front of
    /// them. The bytes are those of a trial with a count, without the copy.
    template <std::integral Count, class WriteItems>
    void WriteCounted(WriteItems writeItems) {
        const CountedFrame zFrame = OpenCounted<Count>(false);
        Count nCount = 0;
        try {
            nCount = static_cast<Count>(writeItems());
        } catch (...) {
            m_pCursor = FrameContent(zFrame) - zFrame.nGap;
            CloseFrame(zFrame);
            throw;
        }
        CloseCounted(zFrame, nCount);
    }

    // ---- Objects ----

    /// Writes a top object or, from inside an object's hook, a reference. Fails where TryToWriteXmObject says false,
    /// except for a counted member that an object of a caller's class stores: one that holds an object the document
    /// does not reach (a deleted element, say) is stored as null, as a relation to it would be lost.
    virtual void WriteXmObject(OzmObjectPtr pzObject);
    /// False, with nothing written, for a reference to an object that the contents phase did not reach.
    bool TryToWriteXmObject(OzmObjectPtr pzObject);
    /// Null also for an object whose class the family lacks. An undo record is loaded into `pzHeader`, when given.
    virtual OzmObjectPtr ReadXmObject(const OzmRuntimeClass* pzExpected, OzmObjectHeader* pzHeader = nullptr);
    virtual void MapXmObject(OzmObjectPtr pzObject);
    /// Where the counted pointer lies that the next WriteXmObject writes; `operator<<` notes it. The archive that finds
    /// what an object holds by counted members of its own tells those from other writes by it; others never look.
    void NoteCountedPointer(const void* pSlot) noexcept { m_pCountedPointer = pSlot; }

    // ---- Void pointers: relation handles, colours ----

    virtual void WriteVoidPtr(const void* pVoid);
    /// False, with nothing written, for a pointer that was not mapped.
    bool TryToWriteVoidPtr(const void* pVoid);
    /// Unchecked, and UNKNOWN_OBJECT for a part of a skipped object. Prefer ReadTypedPtr.
    virtual const void* ReadVoidPtr();
    /// Gives the pointer the next index, which is returned. Only with `bRecord` can it be written later.
    virtual std::uint64_t MapVoidPtr(const void* pVoid, bool bRecord);

    /// MapVoidPtr that also notes, in memory only, what the pointer points to.
    void MapTypedPtr(const void* pVoid, bool bRecord, const std::type_info& zType);
    template <class T>
    void MapTypedPtr(const T* p, bool bRecord) {
        MapTypedPtr(p, bRecord, typeid(T));
    }

    /// ReadVoidPtr that throws badIndex for a pointer mapped as another type, a class or an object. A pointer mapped
    /// without a type passes. A part of a skipped object reads as null.
    void* ReadTypedPtr(const std::type_info& zType);
    template <class T>
    T* ReadTypedPtr() {
        return static_cast<T*>(ReadTypedPtr(typeid(T)));
    }
    /// ReadTypedPtr for a pointer that may be mapped as either type; `pbSecond` tells which it is.
    void* ReadTypedPtr(const std::type_info& zFirst, const std::type_info& zSecond, bool* pbSecond);

    /// From SerializeRelations: has `pfnSerialize(pTarget, ar)` run once the object's other handles are known, and in
    /// the contents phase maps the target. At most 255 per hook, and the same ones when storing and loading.
    void DelaySerializeObject(void* pTarget, DelayedFunction pfnSerialize, bool bRecord);
    /// The same, mapping the target with its type.
    void DelaySerializeObject(void* pTarget, DelayedFunction pfnSerialize, bool bRecord, const std::type_info& zType) {
        if (m_bSerializeContentsPhase) MapTypedPtr(pTarget, bRecord, zType);
        AddDelayed(pTarget, pfnSerialize);
    }

    /// Delays a relation handle: anything with a static DelayedFunction `Serialize` and with `IsPairSet()`.
    template <class Handle>
    void Delay(Handle& zHandle) {
        DelaySerializeObject(&zHandle, &Handle::Serialize, zHandle.IsPairSet(), typeid(Handle));
    }

    /// A ring that is stored before some of its items have been written leaves their links out. Its owner may note
    /// the item handles here, so that such an item, once written, carries the link itself (TakeLinkLeftOut).
    void NoteLinkLeftOut(const void* pItemHandle) { m_zLinksLeftOut.insert(pItemHandle); }
    /// True, once, for a handle that was noted.
    bool TakeLinkLeftOut(const void* pItemHandle) { return m_zLinksLeftOut.erase(pItemHandle) != 0; }
    /// Whether a handle was noted and not taken yet.
    bool IsLinkLeftOut(const void* pItemHandle) const { return m_zLinksLeftOut.contains(pItemHandle); }
    /// While a relation block of an object is loaded: whether the block holds more than has been read.
    bool IsRelationBlockLeft() const { return IsLoading() && GetLoadingPositionInFile() < m_nRelationBlockEnd; }
    /// Takes a null object reference when the next bytes are one, and tells whether it did; else reads nothing. A run
    /// of records that each begin with a reference to an object can so end with a null one (WriteXmObject(nullptr)).
    bool ReadNullReference();

    // ---- Meaning codes ----

    virtual void WriteMeaningCode(std::int32_t iCode);
    /// An index that the file did not define gets a fresh code from the session.
    virtual std::int32_t ReadMeaningCode();
    virtual std::uint32_t MapMeaningCode(std::int32_t iCode);

    // ---- Pointers that travel as symbol texts ----

    /// Writes nothing in an undo archive.
    virtual void WritePointerAsSymbol(OzmSymbolDefinable* pzObject);
    /// Reads nothing and gives null in an undo archive.
    virtual OzmSymbolDefinable* ReadPointerAsSymbol();
    virtual void MapPointerSymbol(const OzuString& strSymbol, OzmSymbolDefinable* pzObject);
    virtual OzuString MapPointerSymbol(OzmSymbolDefinable* pzObject);
    /// Defines a symbol: writes the object's, or reads one and binds it to the object.
    virtual void SerializePointerSymbol(OzmSymbolDefinable* pzObject);
    /// The same, but a symbol that is read is dropped.
    void SerializePointerSymbolForRyl3_3(OzmSymbolDefinable* pzObject);

    // ---- Forwarded to the mapper ----

    virtual std::uint64_t MapClassPointer(const OzmRuntimeClass* pzClass);
    virtual std::uint64_t MapObjPointer(const OzmObjectBase* pzObject);
    virtual std::uint64_t MapVoidPointer(const void* pVoid, bool bRecord);
    virtual OzmRuntimeClass* GetClassPointer(std::uint64_t nIndex);
    virtual OzmObjectBase* GetObjPointer(std::uint64_t nIndex);
    virtual void* GetVoidPointer(std::uint64_t nIndex);
    virtual std::uint64_t GetClassIndex(const OzmRuntimeClass* pzClass);
    virtual std::uint64_t GetObjIndex(const OzmObjectBase* pzObject);
    virtual std::uint64_t GetVoidIndex(const void* pVoid);
    virtual std::int32_t GetMeaningCode(std::uint32_t nIndex);
    virtual std::uint32_t GetMeaningCodeIndex(std::int32_t iCode);

    // ---- Undo records ----

    /// Each runs one group of the object's hooks, base and derived, with no framing.
    void SerializeContentsAtOnce(OzmObject* pzObject);
    void SerializeRelationsAtOnce(OzmObject* pzObject);
    void SerializeSmartPtrsAtOnce(OzmObject* pzObject);

    /// The ids of the headers whose objects the running undo step reloads. Not owned.
    void SetUndoObjectIdSet(std::set<std::uint64_t>* pzIds) { m_pzUndoObjectIdSet = pzIds; }
    std::set<std::uint64_t>* GetUndoObjectIdSet() const { return m_pzUndoObjectIdSet; }

    /// The instances that the running undo step has replaced, by their headers. Not owned.
    void SetReplacedObjectMap(const ReplacedObjectMap* pzMap) { m_pzReplacedObjectMap = pzMap; }
    const ReplacedObjectMap* GetReplacedObjectMap() const { return m_pzReplacedObjectMap; }

    /// Generic relations that an undo record stores, counted as they are written: lists, and their entries.
    struct GenericRelationCount {
        std::uint64_t nLists = 0;
        std::uint64_t nEntries = 0;
    };
    void CountStoredGenericRelations(std::uint64_t nEntries) {
        ++m_zStoredGenericRelations.nLists;
        m_zStoredGenericRelations.nEntries += nEntries;
    }
    GenericRelationCount GetStoredGenericRelations() const { return m_zStoredGenericRelations; }
    /// The most links that one object of an undo record delays, counted as the record is written.
    std::size_t GetMostDelayedInRecord() const { return m_nMostDelayedInRecord; }
    /// Makes room for as many delayed links of one object, and for running them, so that an undo step that plays
    /// them back after its hand-over needs no more memory there.
    void ReserveDelayed(std::size_t nCount);
    /// What an undo step has made ready for the generic relations it reads back. Not owned.
    void SetGenericRelationSpares(OzmGenericRUHListSpares* pzSpares) { m_pzGenericRelationSpares = pzSpares; }
    OzmGenericRUHListSpares* GetGenericRelationSpares() const { return m_pzGenericRelationSpares; }

    /// The list, owned by the undo step, that KeepAlive adds to.
    void SetKeepAliveList(KeepAliveList* pzList) { m_pzKeepAliveList = pzList; }
    KeepAliveList* GetKeepAliveList() const { return m_pzKeepAliveList; }
    /// Holds something that a record names by address for as long as the record lasts. False when there is no list.
    bool KeepAlive(std::shared_ptr<const void> pHeld) {
        if (m_pzKeepAliveList) m_pzKeepAliveList->push_back(std::move(pHeld));
        return m_pzKeepAliveList != nullptr;
    }

protected:
    /// Calls the object's hook of the same name.
    ///@{
    void SerializeContents(OzmObjectPtr pzObject);
    void SerializeRelations(OzmObjectPtr pzObject);
    void SerializeGenericRelations(OzmObjectPtr pzObject);
    void SerializeSmartPtrs(OzmObjectPtr pzObject);
    void SerializeContentsForDerivedProject(OzmObjectPtr pzObject);
    void SerializeRelationsForDerivedProject(OzmObjectPtr pzObject);
    void SerializeGenericRelationsForDerivedProject(OzmObjectPtr pzObject);
    void SerializeSmartPtrsForDerivedProject(OzmObjectPtr pzObject);
    ///@}

    void ClearDelayed() { m_zDelayed.clear(); }
    /// Runs the delayed entries that are registered now, but none that they add.
    void ExecDelaySerialize();

    /// Visits `pzTop`, then, depth first, whatever the visits pass to VisitLater. It keeps its own stack, since a chain
    /// of counted links can be of any length. The visitor has to recognise objects it has seen.
    void VisitDepthFirst(OzmObject* pzTop, const std::function<void(OzmObject*)>& visit);
    void VisitLater(OzmObject* pzObject) { m_zPending.push_back({pzObject, m_nVisitDepth + 1}); }

    /// Throws OzuNotSupportedException, logged under `pszLogName`, unless the object's family lists its class.
    static void RequireRegisteredClass(OzmObject* pzObject, const char* pszLogName);

    /// What NoteCountedPointer noted for this write, once.
    const void* TakeCountedPointer() noexcept { return std::exchange(m_pCountedPointer, nullptr); }

    bool m_bSerializeContentsPhase = false;

private:
    template <class Count>
    friend class OzmBasicArchiveSizeBlock;
    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const std::string& s);
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, std::string& s);

    struct Delayed {
        void* pTarget;
        DelayedFunction pfnSerialize;
    };
    struct Pending {
        OzmObject* pzObject;
        std::int32_t nDepth;
    };
    struct CountedFrame : Frame {
        std::size_t nGap;  ///< Room for the count at its widest.
    };
    struct Tag;
    struct ClassTargets;
    struct ClassTables;

    /// In front of a full-width integer while compression is in force.
    static constexpr std::uint8_t kEscapeByte = 0xFF;
    static constexpr std::size_t kUsualDelayedCount = 16;

    template <class Number, class T>
    static constexpr bool kIsMadeOf = std::is_arithmetic_v<Number>&& std::is_trivially_copyable_v<T> &&
                                      sizeof(T) % sizeof(Number) == 0;

    /// Returns the end of what it wrote.
    template <class T>
    static unsigned char* Encode(unsigned char* p, T value, bool bCompress) {
        if (bCompress) {
            if (static_cast<std::make_unsigned_t<T>>(value) < kEscapeByte) {
                *p = static_cast<unsigned char>(value);
                return p + 1;
            }
            *p++ = kEscapeByte;
        }
        std::memcpy(p, &value, sizeof value);
        return p + sizeof value;
    }

    template <class T>
    OzmArchive& PutFixed(T value) {
        unsigned char* p = Reserve(sizeof value);
        std::memcpy(p, &value, sizeof value);
        m_pCursor = p + sizeof value;
        return *this;
    }

    template <class T>
    OzmArchive& PutInteger(T value) {
        m_pCursor = Encode(Reserve(1 + sizeof value), value, m_bCompressInForce);
        return *this;
    }

    template <class T>
    OzmArchive& GetFixed(T& value) {
        std::memcpy(&value, Take(sizeof value), sizeof value);
        if (sizeof value > 1 && !m_bLoadLittleEndian) [[unlikely]]
            SwapNumbers(&value, sizeof value, sizeof value);
        return *this;
    }

    template <class T>
    OzmArchive& GetInteger(T& value) {
        if (m_bCompressInForce) {
            if (const unsigned char nByte = *Take(1); nByte != kEscapeByte) {
                value = nByte;
                return *this;
            }
        }
        return GetFixed(value);
    }

    /// A count of the frame's own bytes is known to be large once the frame is, and so such a frame may spill.
    template <class Count>
    CountedFrame OpenCounted(bool bCountsBytes) {
        const std::size_t nGap = sizeof(Count) + (m_bCompressInForce ? 1 : 0);
        return {OpenFrame(nGap, bCountsBytes), nGap};
    }

    template <class Count>
    void CloseCounted(const CountedFrame& zFrame, Count nCount) {
        const bool bCompress = zFrame.nGap > sizeof(Count);
        if (IsSpilled(zFrame.nBegin - zFrame.nGap)) {
            unsigned char aCount[1 + sizeof(Count)];
            const auto nLength = static_cast<std::size_t>(Encode(aCount, nCount, bCompress) - aCount);
            PatchSpilled(zFrame.nBegin - zFrame.nGap, aCount, nLength, zFrame.nGap);
            CloseFrame(zFrame);
            return;
        }
        unsigned char* pContent = FrameContent(zFrame);
        const std::size_t nSize = FrameSize(zFrame);
        unsigned char* pCountEnd = Encode(pContent - zFrame.nGap, nCount, bCompress);
        if (pCountEnd != pContent) {
            if (nSize != 0) std::memmove(pCountEnd, pContent, nSize);
            m_pCursor = pCountEnd + nSize;
        }
        CloseFrame(zFrame);
    }

    /// Appends `nCount` items to an emptied container, in pieces no larger than what has arrived so far allows.
    template <class Container, class ReadPiece>
    static void GrowAsRead(Container& zItems, std::uint64_t nCount, ReadPiece readPiece) {
        constexpr std::size_t nPieceSize = 1 + 0x10000 / sizeof(typename Container::value_type);
        zItems.clear();
        for (std::size_t nDone = 0; nDone < nCount; nDone = zItems.size()) {
            const std::size_t nPiece = (std::min)(nCount - nDone, nPieceSize);
            if (zItems.capacity() < nDone + nPiece) zItems.reserve((std::min)(nCount, 8 * nDone + nPiece));
            zItems.resize(nDone + nPiece);
            readPiece(zItems.data() + nDone, nPiece);
        }
    }

    void AddDelayed(void* pTarget, DelayedFunction pfnSerialize) {
        if (m_zDelayed.capacity() == 0) m_zDelayed.reserve(kUsualDelayedCount);
        m_zDelayed.push_back({pTarget, pfnSerialize});
    }

    void ReadNumbers(void* pNumbers, std::size_t nBytes, std::size_t nWidth);
    static void SwapNumbers(void* pNumbers, std::size_t nBytes, std::size_t nWidth);
    void RefuseOversizedBlock();
    void SkipRestOfBlock(std::uint64_t nHeadPos, std::uint64_t nSerialSize);

    void SerializeHeadInfo();
    void SerializeSystemInfo();
    void SerializeLibInfoTable();
    OzmLibInfoTable GetLatestLibInfoTable() const;
    ClassTables& GetClassTables();
    ClassTargets GetClassTargets(const OzmRuntimeClass* pzClass);

    OzmArchiveMapper& GetMapper() const;
    void TerminateMapper() noexcept;
    void WriteTag(const Tag& zTag);
    Tag ReadTag();
    std::uint64_t ReadVoidIndex();
    void SerializeRelationBlocks(OzmObject* pzObject);

    void DropLinksOfRefusedObjects() noexcept;
    void WriteTopXmObject(OzmObject* pzObject);
    bool TryToWriteObjectEx(OzmObject* pOb);
    void WriteRecord(OzmObject* pzObject);
    void WriteContents(OzmObject* pzObject, bool bDerived);
    void WriteDelayedCount(std::size_t nCount);
    void WriteUndoRecord(OzmObject* pzObject);
    void WriteClassEx(const OzmRuntimeClass* pzClass);

    OzmObject* ReadTopXmObject();
    OzmObject* ReadObjectEx(const OzmRuntimeClass* pzExpected, OzmObjectHeader* pzHeader);
    OzmObject* ReadRecord(std::uint64_t nSize);
    OzmObject* CreateAndReadContents(const OzmRuntimeClass* pzClass, OzmObjectHeader* pzHeader);
    void ReadDerivedContents(OzmObject* pzObject);
    void ReadDelayedCount(std::size_t nRegistered);
    OzmRuntimeClass* ReadClassEx(const OzmRuntimeClass* pzExpected, const Tag& zTag);

    bool m_bCompressInForce = false;
    bool m_bCompress;
    bool m_bLoadLittleEndian = true;
    bool m_bLoading32bit = true;
    bool m_bClassInfoPrepared = false;
    SerializeMode m_eSerializeMode;
    std::int32_t m_nRecursiveNestCount = 0;
    std::int32_t m_nVisitDepth = 0;
    std::uint32_t m_nRootObjectCount = 0;
    std::uint32_t m_nOznLibVersion = 0;
    OzmArchiveMapper* m_pArchiveMapper;
    OzmObjectFamily* m_pzObjectFamily;
    std::vector<Delayed> m_zDelayed;
    std::vector<Delayed> m_zDelayedRun;  ///< Room for running more than the usual few, made by ReserveDelayed.
    bool m_bDelayedRunInUse = false;
    std::size_t m_nMostDelayedInRecord = 0;
    const void* m_pCountedPointer = nullptr;
    const OzmObject* m_pzMembersOf = nullptr;  ///< The object whose counted members a document stores.
    std::vector<Pending> m_zPending;
    std::vector<OzmObject*> m_zObjects;  ///< In record order. Null for a record that was skipped.
    std::set<const void*> m_zLinksLeftOut;
    std::uint64_t m_nRelationBlockEnd = 0;  ///< Where the relation block being loaded ends; 0 outside one.
    std::set<std::uint64_t>* m_pzUndoObjectIdSet = nullptr;
    const ReplacedObjectMap* m_pzReplacedObjectMap = nullptr;
    KeepAliveList* m_pzKeepAliveList = nullptr;
    OzmGenericRUHListSpares* m_pzGenericRelationSpares = nullptr;
    GenericRelationCount m_zStoredGenericRelations;
    OzmLibInfoTable m_zTargetLibInfoTable;
    std::unique_ptr<ClassTables> m_pzClassTables;  ///< Made on first use, so never for an undo record.
};

/// Frames what is stored during its life with a byte count, by which a reader skips what it leaves unread. It does
/// nothing in an undo archive.
///
/// The destructor throws when the reader overran the block, when the file ends inside it, and when the content does
/// not fit the count; but not while another exception is passing.
template <class Count>
class OzmBasicArchiveSizeBlock {
public:
    explicit OzmBasicArchiveSizeBlock(OzmArchive& ar) : m_ar(ar) {
        if (ar.IsUndoing()) return;
        if (ar.IsStoring()) {
            m_zFrame = ar.OpenCounted<Count>(true);
        } else {
            ar >> m_nSerialSize;
            if (m_nSerialSize != 0) m_nHeadPos = ar.GetLoadingPositionInFile();
        }
    }

    /// For loading a block whose count has been read already.
    OzmBasicArchiveSizeBlock(OzmArchive& ar, Count nSerialSize) : m_ar(ar) {
        if (ar.IsUndoing() || !ar.IsLoading() || nSerialSize == 0) return;
        m_nSerialSize = nSerialSize;
        m_nHeadPos = ar.GetLoadingPositionInFile();
    }

    OzmBasicArchiveSizeBlock(const OzmBasicArchiveSizeBlock&) = delete;
    OzmBasicArchiveSizeBlock& operator=(const OzmBasicArchiveSizeBlock&) = delete;

    ~OzmBasicArchiveSizeBlock() noexcept(false) {
        if (m_zFrame.nGap != 0) {
            const std::size_t nSize = m_ar.FrameSize(m_zFrame);
            m_ar.CloseCounted(m_zFrame, static_cast<Count>(nSize));
            if (nSize > kMaxSize) [[unlikely]]
                m_ar.RefuseOversizedBlock();
        } else if (m_nSerialSize != 0 && !m_ar.IsLoadingAt(m_nHeadPos + m_nSerialSize)) {
            m_ar.SkipRestOfBlock(m_nHeadPos, m_nSerialSize);
        }
    }

    /// Where a block being loaded ends; 0 for an empty one and when storing.
    std::uint64_t GetLoadingEnd() const { return m_nSerialSize != 0 ? m_nHeadPos + m_nSerialSize : 0; }

private:
    static constexpr Count kMaxSize = (std::numeric_limits<std::make_signed_t<Count>>::max)();

    OzmArchive& m_ar;
    OzmArchive::CountedFrame m_zFrame{};
    Count m_nSerialSize = 0;
    std::uint64_t m_nHeadPos = 0;
};

/// Holds less than 2 GiB.
using OzmArchiveSizeBlock = OzmBasicArchiveSizeBlock<std::uint32_t>;
using OzmArchiveSizeBlock64 = OzmBasicArchiveSizeBlock<std::uint64_t>;

/// Holds back what is written from its construction to StopTrial, so that something else can be written in front.
/// What is not committed is dropped. For a count in front of items, WriteCounted is shorter and faster.
class OZN_API OzmArchive::TrialSerializationHelper {
public:
    explicit TrialSerializationHelper(OzmArchive& ar);
    TrialSerializationHelper(const TrialSerializationHelper&) = delete;
    TrialSerializationHelper& operator=(const TrialSerializationHelper&) = delete;
    ~TrialSerializationHelper();

    void StopTrial();
    /// Stops the trial and appends its bytes to the archive.
    void CommitToArchive();

private:
    void Rewind();

    OzmArchive& m_ar;
    Frame m_zFrame{};
    bool m_bActive;
    std::string m_strBytes;
};

/// A length and the bytes. A compressing archive abbreviates the most common property keys.
OZN_API OzmArchive& operator<<(OzmArchive& ar, const std::string& s);
OZN_API OzmArchive& operator>>(OzmArchive& ar, std::string& s);

/// Text is stored in UTF-8 and comes back in that mode.
OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzuString& str);
OZN_API OzmArchive& operator>>(OzmArchive& ar, OzuString& str);

inline OzmArchive& operator<<(OzmArchive& ar, const _qh_vec& v) { return ar << v.x << v.y << v.z; }
inline OzmArchive& operator>>(OzmArchive& ar, _qh_vec& v) { return ar >> v.x >> v.y >> v.z; }

/// A read that fails leaves the target as it was.
OZN_API OzmArchive& operator<<(OzmArchive& ar, const ECoord3& zCoord);
OZN_API OzmArchive& operator>>(OzmArchive& ar, ECoord3& zCoord);
OZN_API OzmArchive& operator<<(OzmArchive& ar, const EVector3& zVector);
OZN_API OzmArchive& operator>>(OzmArchive& ar, EVector3& zVector);
OZN_API OzmArchive& operator<<(OzmArchive& ar, const EMatrix4& zMatrix);
OZN_API OzmArchive& operator>>(OzmArchive& ar, EMatrix4& zMatrix);

/// A 32-bit count and the items. A count below 1 reads as an empty vector.
OZN_API OzmArchive& operator<<(OzmArchive& ar, const std::vector<std::int64_t>& zItems);
OZN_API OzmArchive& operator>>(OzmArchive& ar, std::vector<std::int64_t>& zItems);
OZN_API OzmArchive& operator<<(OzmArchive& ar, const std::vector<_qh_vec>& zItems);
OZN_API OzmArchive& operator>>(OzmArchive& ar, std::vector<_qh_vec>& zItems);

/// The same with a 64-bit count.
OZN_API OzmArchive& OzaWriteIntptrVector(OzmArchive& ar, const std::vector<std::intptr_t>& zItems);
OZN_API OzmArchive& OzaReadIntptrVector(OzmArchive& ar, std::vector<std::intptr_t>& zItems);

template <class T, int n>
OzmArchive& operator<<(OzmArchive& ar, const OzmSmartPtr<T, n>& pzObject) {
    if constexpr (n == 1) ar.NoteCountedPointer(&pzObject);
    ar.WriteXmObject(OzmObjectPtr(pzObject));
    return ar;
}

/// Fails, leaving the target null, when the object read is not a T.
template <class T>
OzmArchive& operator>>(OzmArchive& ar, OzmSmartPtr<T, 1>& rpObject) {
    OzmObjectPtr pObject = ar.ReadXmObject(OzmObject::_GetOzmClass(), nullptr);
    pObject.DynamicCast(rpObject);
    OZN_ASSERT(!rpObject.IsNull() || pObject.IsNull());
    return ar;
}

}  // namespace ozn
