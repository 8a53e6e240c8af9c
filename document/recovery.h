#pragma once
// Sealed copies of unsaved changes, where a crash, a power cut or a killed session cannot take them: while a
// document with a password has changes that are not saved, a copy of its text is kept in this user's state folder,
// sealed under the document's own password and key form with a fresh salt, never in plain text and never with the
// password. A copy's name says nothing of its document: it says which document it belongs to inside, sealed.

#include "core/secret.h"
#include "sealed/sealed_file.h"

#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class RecoveryFolder
{
public:
    // $XDG_STATE_HOME/quorvelle, or ~/.local/state/quorvelle where the variable is unset or not an absolute path.
    static std::string DefaultPath();
    explicit RecoveryFolder(std::string path = DefaultPath()) : m_path(std::move(path)) {}
    const std::string& Path() const { return m_path; }

    // Whether copies can be kept: the folder is made private (0700) where missing; one that is not this user's,
    // or that others may enter, is not used.
    bool Usable() const;

    // A fresh name for the copies of one document: nothing but random letters.
    static std::string NewName();

    struct Copy
    {
        std::string name;
        time_t made = 0;  // when its text was taken
    };
    // The copy kept for the document at documentPath that opens under password in form, if there is one.
    std::optional<Copy> Find(const std::string& documentPath, const Secret& password, KeyForm form) const;
    // Hands that copy's text to take as UnsealText does; kDone when all of it came.
    UnsealResult Read(const Copy& copy, const Secret& password, KeyForm form, const TextSink& take) const;

    void Remove(const std::string& name) const;
    // Removes every copy nobody has opened for longer than age (seconds).
    void RemoveOlderThan(time_t age) const;

private:
    std::string m_path;
};

// Writes copies one at a time on a thread of its own: the text comes in pieces, handed over owned between the
// person's keys, and the copy replaces the previous one whole once every byte of it is on disk (a kill meanwhile
// leaves the previous one). Abandoned, it leaves the previous copy as it was.
class RecoveryWriter
{
public:
    RecoveryWriter();
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Starts the copy named name in folder, of the text of the document at documentPath as it was at made, under
    // password in form. Waits first for a copy still being written.
    void Begin(const RecoveryFolder& folder, const std::string& name, const std::string& documentPath,
               const Secret& password, KeyForm form, time_t made);
    void Add(TextPiece&& piece);
    // All of the text has come: the copy goes in place once written.
    void Finish();
    // The copy under way is dropped.
    void Abandon();
    // Waits until no copy is being written; whether the last one went in place.
    bool Wait();

private:
    enum class State
    {
        kIdle,
        kWriting,  // pieces may still come
        kClosed,   // no more pieces will come
        kAbandoned
    };
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::kIdle;
    bool m_stopping = false, m_written = false;
    std::deque<TextPiece> m_pieces;
    std::string m_path;
    Secret m_password;
    KeyForm m_form = KeyForm::kMd5;
    std::thread m_thread;
};
