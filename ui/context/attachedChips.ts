/**
 * The context chips attached in the writing view, and the established set: the identity keys of
 * chips already sent in the current companion conversation. One store for the whole workspace:
 * the Writing Companion attaches, shows and sends chips; the Smart Advisor and suggestion
 * revision send every attached chip with their requests.
 */
import { chipKey, type ContextChip } from '../api/records';
import { createStore, useStore, type Store } from '../api/store';

export interface AttachedContext {
  /** In the order they were attached; no two share a kind and a name. */
  chips: readonly ContextChip[];
  established: ReadonlySet<string>;
}

export interface AttachedChipsStore extends Store<AttachedContext> {
  /** Appends a chip; false when one of the same kind and name is already attached. */
  attach(chip: ContextChip): boolean;
  /** Detaches a chip; its key stays established, so attaching it again sends nothing new. */
  remove(key: string): void;
  /** The attached chips the companion has not sent in this conversation yet. */
  unsent(): ContextChip[];
  /** Marks chips as sent in this conversation. */
  establish(chips: readonly ContextChip[]): void;
  /** Forgets what the conversation was sent (its memory is gone), keeping the chips attached. */
  forgetEstablished(): void;
  /** Detaches every chip and empties the established set (the companion's Clear). */
  clear(): void;
}

const empty: AttachedContext = { chips: [], established: new Set() };

export function createAttachedChipsStore(): AttachedChipsStore {
  const store = createStore<AttachedContext>(empty);
  const update = (change: Partial<AttachedContext>) => store.set({ ...store.get(), ...change });
  return {
    ...store,
    attach(chip) {
      const { chips } = store.get();
      if (chips.some((known) => chipKey(known) === chipKey(chip))) return false;
      update({ chips: [...chips, chip] });
      return true;
    },
    remove(key) {
      update({ chips: store.get().chips.filter((chip) => chipKey(chip) !== key) });
    },
    unsent() {
      const { chips, established } = store.get();
      return chips.filter((chip) => !established.has(chipKey(chip)));
    },
    establish(sent) {
      if (sent.length === 0) return;
      update({ established: new Set([...store.get().established, ...sent.map(chipKey)]) });
    },
    forgetEstablished() {
      update({ established: new Set() });
    },
    clear() {
      store.set(empty);
    },
  };
}

/** The workspace's attached chips. */
export const attachedChips: AttachedChipsStore = createAttachedChipsStore();

/** The attached chips and the established set; the component re-renders when they change. */
export function useAttachedChips(store: AttachedChipsStore = attachedChips): AttachedContext {
  return useStore(store);
}
