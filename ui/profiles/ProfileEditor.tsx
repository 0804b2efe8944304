/**
 * `ProfileEditor`: the full-window screen where the author browses, creates, imports, edits,
 * saves and deletes the story profiles of the open project, one type at a time.
 */
import { useEffect, useState } from 'react';
import type { ProjectRecord } from '../api/records';
import { ErrorStrip } from '../kit/ErrorStrip';
import { useStore } from '../api/store';
import { ConflictDialog } from '../versions';
import { NewProfileForm } from './NewProfileForm';
import { createProfileEditorActions, type EditorPorts } from './profileEditorActions';
import { createProfileEditorStore } from './profileEditorState';
import { ProfileBody } from './ProfileBody';
import { ProfileChatPanel } from './ProfileChatPanel';
import { withTraitAdded } from './profileEdits';
import { newTraitBlock } from './profileRecord';
import { ProfileFindBar } from './ProfileFindBar';
import { ProfileHeader } from './ProfileHeader';
import { useProfileKeys } from './profileKeys';
import { ProfileSidebar } from './ProfileSidebar';
import { createProfileToolActions } from './profileToolActions';
import { useProfileFind } from './useProfileFind';
import { useUnsavedProfile, type RecoveredProfile } from './useUnsavedProfile';

export interface ProfileEditorProps {
  project: ProjectRecord;
  initialType: string;
  onBack(): void;
  /** Questions and the file chooser; the browser's own unless a test supplies them. */
  ports?: EditorPorts;
  /** A profile the journal of unsaved text kept, to open with its recovered text. */
  recovered?: RecoveredProfile | null;
  onRecoveredTaken?(): void;
}

export function ProfileEditor({ project, initialType, onBack, ports, recovered, onRecoveredTaken }: ProfileEditorProps) {
  const [store] = useState(() => createProfileEditorStore(initialType));
  const [actions] = useState(() => createProfileEditorActions(store, project.root_path, ports));
  const [tools] = useState(() => createProfileToolActions(store, actions, project));
  const state = useStore(store);
  const { open } = state;
  const find = useProfileFind(open, state.type, (record) => actions.edit(() => record, { refreshTags: true }));

  useEffect(() => {
    void actions.loadList();
  }, [actions]);
  useUnsavedProfile(store, actions, project.root_path, recovered, onRecoveredTaken);

  useProfileKeys({
    save: () => {
      if (store.get().unsaved) void actions.save();
    },
    find: find.open,
  });

  return (
    <div className="flex h-full min-h-0 flex-1">
      <ProfileSidebar
        type={state.type}
        list={state.list}
        listLoading={state.listLoading}
        openFilename={open?.filename ?? null}
        onBack={() => actions.back(onBack)}
        onType={actions.setType}
        onImport={() => void actions.importFromFile()}
        onNew={actions.showForm}
        onOpen={(entry) => void actions.openEntry(entry)}
        onDelete={(entry) => void actions.deleteEntry(entry)}
      />
      <main className="flex min-w-0 flex-1 flex-col">
        <ProfileHeader record={open} unsaved={state.unsaved} onSave={() => void actions.save()} />
        {find.on && open && <ProfileFindBar find={find} />}
        <ErrorStrip error={state.error} onDismiss={() => actions.setError(null)} />
        {state.form.shown && (
          <NewProfileForm
            type={state.type}
            form={state.form}
            onChange={actions.setForm}
            onCreate={() => void actions.create()}
            onCancel={() => actions.setForm({ shown: false })}
          />
        )}
        <div className="min-h-0 flex-1 overflow-y-auto">
          {state.profileLoading ? (
            <p className="p-8 text-muted">Loading profile...</p>
          ) : open ? (
            <ProfileBody project={project} state={state} actions={actions} tools={tools} />
          ) : (
            <div className="p-8 text-muted">
              <p>Select a profile from the left panel, or create a new one.</p>
              <p className="mt-1 text-sm">Profiles store character details, traits, and context that AI can reference.</p>
            </div>
          )}
        </div>
      </main>
      <ProfileChatPanel
        project={project}
        profile={open}
        focusedSection={state.focused}
        conversationKey={state.session}
        onAddTrait={(found) =>
          actions.edit((record) =>
            withTraitAdded(record, found.section_key, {
              ...newTraitBlock(record),
              trait: found.trait,
              description: found.description,
              importance: found.importance,
            }),
          )
        }
      />
      {state.conflict && open && (
        <ConflictDialog
          title={open.name}
          disk={state.conflict.disk}
          mine={state.conflict.mine}
          fromSave
          busy={state.saving}
          onReload={() => void actions.resolveConflict('reload')}
          onKeepMine={() => void actions.resolveConflict('keep')}
          onClose={actions.dismissConflict}
        />
      )}
    </div>
  );
}
