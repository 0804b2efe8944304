import { describe, expect, it } from 'vitest';
import {
  buildProjectSaveBody,
  languageName,
  projectFormProblem,
  costFor,
  projectAfterSave,
  projectModelLine,
  recommendation,
  tierLabel,
  type ProjectSettingsForm,
} from './projectSettings';

describe('recommendation', () => {
  it.each([
    ['explicit', 'free', /^Consider raising your tier floor to Budget\./],
    ['explicit', 'budget', /^Budget tier is a solid choice for explicit fiction\./],
    ['explicit', 'standard', /^Good choice for explicit fiction\./],
    ['explicit', 'premium', /^Good choice for explicit fiction\./],
    ['explicit', 'odd', /^This is a balanced setup\./],
    ['mature', 'free', /^Free models handle most mature content/],
    ['mature', 'premium', /^Premium tier gives you access/],
    ['general', 'free', /^This setup works well for getting started\./],
    ['general', 'premium', /^Premium tier gives you access/],
    ['general', 'budget', /^This is a balanced setup\./],
    ['general', 'standard', /^This is a balanced setup\./],
  ])('%s with floor %s', (mode, floor, text) => {
    expect(recommendation(mode, floor)).toMatch(text);
  });
});

describe('cost guide', () => {
  it.each([
    ['free', 'Free Only', '$0', '$0'],
    ['budget', 'Budget', '$0.30 - $0.80', '$0.05 - $0.15'],
    ['standard', 'Standard', '$0.80 - $2.50', '$0.15 - $0.40'],
    ['premium', 'Premium', '$2.00 - $6.00', '$0.40 - $1.00'],
    ['', 'Standard', '$0.80 - $2.50', '$0.15 - $0.40'],
    ['gold', 'Standard', '$0.80 - $2.50', '$0.15 - $0.40'],
  ])('tier %j reads %s', (tier, label, gettingStarted, session) => {
    expect(tierLabel(tier)).toBe(label);
    expect(costFor(tier)).toEqual({ gettingStarted, session });
  });
});

describe('saving', () => {
  const project = {
    root_path: '/books/one',
    title: 'One',
    description: 'old',
    content_mode_default: 'general',
    default_model: 'a/b',
    outline_template: 'novel',
    extra: 7,
  };
  const form: ProjectSettingsForm = {
    title: '   ',
    description: 'new',
    genre: 'fantasy',
    tone: 'dark',
    contentMode: 'mature',
    costTier: 'budget',
    model: '',
    language: ' fr_FR ',
    authorName: '',
    penName: 'A. Q. Marsh',
    authorContact: '',
    budget: '',
  };

  it('keeps the current title for a blank one and sends a blank model as null', () => {
    expect(buildProjectSaveBody(project, form)).toEqual({
      root_path: '/books/one',
      title: 'One',
      description: 'new',
      genre: 'fantasy',
      tone: 'dark',
      content_mode_default: 'mature',
      cost_tier: 'budget',
      default_model: null,
      language: 'fr_FR',
      author_name: '',
      pen_name: 'A. Q. Marsh',
      author_contact: '',
      ai_monthly_budget_usd: null,
    });
    expect(buildProjectSaveBody(project, { ...form, title: ' Two ', model: '  ' })).toMatchObject({
      title: 'Two',
      default_model: null,
    });
    // A language never loaded is not sent, so the stored one stays.
    expect(buildProjectSaveBody(project, { ...form, language: '' })).not.toHaveProperty('language');
  });

  it('sends the language once it is known, and names languages for authors', () => {
    expect(buildProjectSaveBody(project, { ...form, language: 'es_ES' })).toMatchObject({ language: 'es_ES' });
    expect(languageName('en_GB')).toBe('British English (en_GB)');
    expect(languageName('xx_YY')).toBe('xx_YY');
  });

  it.each([
    ['', null, null],
    [' 12.50 ', 12.5, null],
    ['$5', 5, null],
    ['0', 0, null],
    ['five', null, 'The monthly budget must be an amount in dollars, such as 5 or 12.50.'],
    ['-1', null, 'The monthly budget must be an amount in dollars, such as 5 or 12.50.'],
  ])('reads the budget %j as %j', (budget, sent, problem) => {
    expect(buildProjectSaveBody(project, { ...form, budget }).ai_monthly_budget_usd).toBe(sent);
    expect(projectFormProblem({ ...form, budget })).toBe(problem);
  });

  it('hands back the record with reply members, the saved model and everything else kept', () => {
    expect(projectAfterSave(project, { title: 'Two', content_mode_default: 'mature' }, null)).toEqual({
      ...project,
      title: 'Two',
      content_mode_default: 'mature',
      default_model: null,
    });
    expect(projectAfterSave(project, null, 'x/y').title).toBe('One');
  });

  it.each([
    ['openai/gpt-4o-mini', 'This project will use gpt-4o-mini for all AI requests.'],
    ['openrouter/meta-llama/llama-3', 'This project will use llama-3 for all AI requests.'],
    ['plain', 'This project will use plain for all AI requests.'],
    ['', null],
    ['  ', null],
  ])('model %j gives the line %j', (model, line) => {
    expect(projectModelLine(model)).toBe(line);
  });
});
