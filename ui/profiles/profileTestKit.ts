/** A profile backend held in memory for the component tests: list, load, save, create, delete. */
import { status, stubBackend, type Routes, type SentRequest } from '../api/testBackend';
import type { ProfileRecord } from './profileRecord';
import { compareNumberOrder } from '../kit/numberOrder';
import { isSummaryType, templateOf } from './profileTypes';

export const project = { root_path: '/books/ember', title: 'Ember', content_mode_default: 'mature' };

export function record(type: string, name: string, change: (r: ProfileRecord) => void = () => {}): ProfileRecord {
  const r: ProfileRecord = {
    filename: `${name.toLowerCase().replace(/\W+/g, '-')}.md`,
    type,
    name,
    role: '',
    status: 'active',
    tags: [],
    sections: {},
    full_ai_summary: '',
  };
  for (const section of templateOf(type)) r.sections[section.key] = { content: '', trait_blocks: [], ai_summary: '' };
  change(r);
  return r;
}

/** Serves `profiles` as the backend would, plus any extra routes; returns the requests sent. */
export function profileBackend(profiles: ProfileRecord[], extra: Routes = {}): SentRequest[] {
  const stored = new Map(profiles.map((p) => [p.filename, structuredClone(p)]));
  const entry = (p: ProfileRecord) => ({ filename: p.filename, name: p.name, role: p.role, type: p.type, status: p.status });
  return stubBackend({
    'GET /api/profiles/list': (req: SentRequest) =>
      [...stored.values()]
        .filter((p) => p.type === req.query.type)
        // As the backend lists them: summaries in chapter order, story profiles by name.
        .sort((a, b) =>
          isSummaryType(a.type) ? compareNumberOrder(a.filename, b.filename) : a.name.toLowerCase().localeCompare(b.name.toLowerCase()),
        )
        .map(entry),
    'GET /api/profiles/profile': (req: SentRequest) => stored.get(req.query.filename) ?? status(404, { detail: 'No such profile.' }),
    'POST /api/profiles/save': (req: SentRequest) => {
      stored.set(req.body.filename, structuredClone(req.body.profile));
      return req.body.profile;
    },
    'POST /api/profiles/create': (req: SentRequest) => {
      const created = record(req.body.type, req.body.name, (r) => (r.role = req.body.role));
      stored.set(created.filename, created);
      return created;
    },
    'DELETE /api/profiles/profile': (req: SentRequest) => {
      stored.delete(req.query.filename);
      return {};
    },
    ...extra,
  });
}
