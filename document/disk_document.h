#pragma once
// What a document is on disk: the file it was read from or last written to, the password it is sealed under,
// and the state that file was in then. Opening and saving come back with what happened, named, for the window
// to put into words; every rule about which files may be read or replaced lives here.

#include "core/secret.h"
#include "sealed/sealed_file.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

struct DocumentResult
{
    enum Cause
    {
        kDone,
        kMissing,         // nothing at the path, or a path through something that is not a folder
        kNotAFile,        // a folder, a pipe, a device: nothing a document can be read from
        kNotSealed,       // no "Salted__" header, or a length the cipher cannot have
        kWrongPassword,   // or a damaged file: the two look the same
        kNotText,         // not UTF-8, or a NUL character
        kFormUnclear,     // the password reads the file in more than one key form, and none is clearly the one
        kReadFailed,
        kChangedOnDisk,   // the file is no longer the one read or last written
        kWriteFailed,     // writeStep says where, error why
        kStopped          // whoever took the text stopped the reading
    };
    Cause cause = kDone;
    WriteFailure::Step writeStep = WriteFailure::kNone;  // kWriteFailed: the step of the save that failed
    int error = 0;  // the system's error, where one was reported
    // kNotText: what the text looks like, and the form it was read in (for the command that converts it).
    OtherEncoding encoding = OtherEncoding::kUnknown;
    KeyForm form = KeyForm::kMd5;
    // A damaged file opened with what could be read: what was lost (no bytes when nothing was).
    Damage damage;

    DocumentResult() = default;
    DocumentResult(Cause c, int e = 0) : cause(c), error(e) {}
    bool Done() const { return cause == kDone; }

    // What stopped a save, in terms a person can act on.
    enum Hindrance
    {
        kUnknown,
        kDiskFull,       // no space left, or the user's quota reached
        kNoPermission,        // the folder or the file may not be written by this user
        kReadOnlyFileSystem,  // mounted read-only (a locked stick, a read-only share)
        kRefused,             // the file system refused the file without saying why (a name FAT cannot hold)
        kCannotReplace,       // the file system cannot put a new file in the old one's place
        kFolderMoved          // the folder chosen is no longer at its path: something else took its place
    };
    Hindrance SaveHindrance() const;
};

// What reading a file in one key form came to, whether its text held only a text's characters, and how many
// bytes it held.
struct FormReading
{
    KeyForm form;
    DocumentResult result;
    bool textLike = false;
    size_t bytes = 0;
};

// Below this many bytes, a wrong key's bytes pass for a person's characters too often for them to decide between
// two forms that both give UTF-8: 16 random bytes do so about once in a few million, 32 once in 10^13.
const size_t kDecidingBytes = 2 * kBlockLength;

// Which of the forms whose padding held under the password a file is read in (chosen: its reading's place), from
// what each gave: the one form whose bytes are UTF-8 at all, or of several, the one whose text is text where there
// are bytes enough to tell. Where it cannot be told the file is not opened (kFormUnclear): a guess saved again
// would lose the text for good.
DocumentResult ChooseForm(const std::vector<FormReading>& readings, size_t& chosen);

// A file chosen to be opened, examined once and kept open: what is read later is the file that was examined,
// whatever takes its name meanwhile.
class DocumentFile
{
public:
    // Opens the file at path (UTF-8 bytes) without waiting on it (a pipe, a device) and checks that it can be a
    // document: a regular file that begins with the magic and has a length the cipher can give, as bytes or
    // armoured as base64 text. None of this needs the password.
    DocumentResult Examine(const std::string& path);
    const std::string& Path() const { return m_path; }
    // Larger than the largest text this program opens quickly (kLargestSealedFile): worth a question first.
    bool Large() const { return SealedSize() > kLargestSealedFile; }
    // The file's size on disk.
    long long Size() const { return m_stat.st_size; }
    const Armour& Armoured() const { return m_armour; }

private:
    friend class DiskDocument;
    // The sealed bytes from the start, from the file or, armoured, from what its text was read into.
    bool FromStart(ByteSource& source);
    // Reads an armoured file's text into its bytes, and what the header and the tail are then.
    DocumentResult Disarmed();
    DocumentResult HeaderAndTail(const ByteSource& at);
    DocumentResult ExaminedCutShort(const unsigned char* header);
    long long SealedSize() const;

    std::string m_path;
    Fd m_fd;
    struct stat m_stat = {};
    Armour m_armour;
    std::vector<unsigned char> m_sealed;  // an armoured file's bytes, once read
    unsigned char m_header[kHeaderLength] = {};
    unsigned char m_tail[2 * kBlockLength] = {};  // the last two blocks, or the only one
    size_t m_tailLength = 0;                      // none where the file was cut short
};

class DiskDocument
{
public:
    bool Named() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    const Secret& Password() const { return m_password; }
    // The form the file was sealed in, which every save of the document keeps: the program's own for a new one.
    KeyForm Form() const { return m_form.key; }
    const Armour& Armoured() const { return m_form.armour; }

    // Reads the examined file under password, in the first form whose padding and text both hold, handing its
    // text to take a piece at a time. Where none holds but the first blocks of a form read as text, the file is
    // damaged: again throws away what take was given, and every block that can be read is handed over, each
    // stretch of damage as U+FFFD (the result's damage says what was lost). Done: the document is now that file,
    // under that password and form. Otherwise the document stays as it was, and what take was given is to be
    // thrown away.
    DocumentResult Open(DocumentFile& file, const Secret& password, const TextSink& take,
                        const std::function<void()>& again = nullptr);
    // Whether the file was opened damaged: it is not to be replaced unasked, and its first save asks for a name.
    bool Damaged() const { return m_damaged; }

    // Whether the file at the document's path is no longer the one read or last written here: replaced, written
    // to, or the path swapped for a link. now (if given) identifies the one there. A path with nothing at it is
    // not a change: the next save puts the file back.
    bool ChangedOnDisk(FileIdentity* now = nullptr) const;

    // What a person did to protect the file now at a path, each a reason to ask before it is replaced.
    struct Protection
    {
        bool readOnly = false;    // no one may write to it (chmod a-w), or not this user
        bool otherLinks = false;  // it has other names, which a replacement would leave with the old content
        std::string otherOwner;   // the user it belongs to, where the replacement would be this user's instead
    };
    static Protection ProtectionOf(const std::string& path, bool followLinks = true);

    // A save worked out before it is made: what the person is to be asked first, and what the save will do.
    struct SavePlan
    {
        std::string path;
        bool changedOnDisk = false;  // the file there is no longer the one read or last written
        Protection protection;
        bool followLinks = true;     // a link found at the path when the save was planned is followed, not replaced
        // The folder the file is replaced in, held from the moment the save was planned: whatever takes its path
        // while the person is asked, the save goes there or nowhere.
        std::shared_ptr<const HeldFolder> folder;
    };
    // The save of a named document to its own file, under its own password. A link put at the path since the
    // file was read or written is replaced, never followed.
    SavePlan PlanSave() const;
    // A save to path, a name chosen now: a link found there at the save is followed only where the name was a
    // link when it was chosen, so a link put there while the person was still being asked is replaced.
    static SavePlan PlanSaveAs(const std::string& path);

    // Seals text into the planned file, in the document's form, replacing it whole or not at all: under the
    // document's own password, or under a new one. Done: the document is now that file, under that password;
    // otherwise nothing changes here, and the old file keeps its content.
    DocumentResult Save(const SavePlan& plan, const TextPieces& text);
    DocumentResult Save(const SavePlan& plan, const Secret& password, const TextPieces& text);

    // Untitled again, with no password, in the program's own form.
    void Clear();

private:
    // Seals and writes the planned save under password; the document takes the file it became, not the password.
    DocumentResult Write(const SavePlan& plan, const Secret& password, const TextPieces& text);
    static DocumentResult Read(DocumentFile& file, const FileKey& key, const TextSink& take);
    DocumentResult OpenWhole(DocumentFile& file, const std::vector<FileKey>& keys, const TextSink& take);
    DocumentResult OpenDamaged(DocumentFile& file, const std::vector<FileKey>& keys, const TextSink& take);
    // The document is now the file, in the form of key.
    void Adopt(const DocumentFile& file, const FileKey& key);

    std::string m_path;
    Secret m_password;
    FileForm m_form;
    std::optional<FileIdentity> m_onDisk;
    bool m_damaged = false;
};
